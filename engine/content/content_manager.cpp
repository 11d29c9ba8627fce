/*
 * Turns archive files into typed content objects. An archive request goes to the loader thread,
 * and Update later takes the finished entries on the caller's thread, picks a reader by type or
 * extension and stores the result in the archive's group. Groups own the objects; the index holds
 * weak references, so a lookup finds an object only while something keeps it alive. Start must
 * succeed first, and readers must be registered before the entries that need them are processed,
 * because an entry without a reader is dropped.
 */
#include "engine/content/content_manager.h"

#include <cstdio>

#include "engine/content/content_load_thread.h"
#include "engine/system/stopwatch.h"
#include "engine/system/util.h"

namespace qor::content {

ContentManager::ContentManager(nolt::IAllocator* allocator) : allocator_(allocator) {}

ContentManager::~ContentManager() { Shutdown(); }

bool ContentManager::Start() {
    if (started_) return false;
    auto* loader = new ContentLoadThread(allocator_);
    // The loader becomes a member only once its thread runs, so a failed start leaves the manager
    // unstarted and can be tried again.
    if (!loader->CreateEvent() || !loader->Start()) {
        delete loader;
        std::fprintf(stderr, "content: the loader thread could not be started; no content will load\n");
        return false;
    }
    started_ = true;
    index_.clear();
    ResetContentGroup(defaultGroup_, new ContentGroup());
    defaultGroup_->Open();
    loader_ = loader;
    return true;
}

bool ContentManager::Shutdown() {
    if (!started_) return false;
    started_ = false;
    readers_.clear();
    extensions_.clear();
    index_.clear();
    // The loader goes first: once it is joined nothing refers to the groups.
    delete loader_;
    loader_ = nullptr;
    inFlight_.clear();
    ResetContentGroup(defaultGroup_, nullptr);
    return true;
}

bool ContentManager::LoadArchive(const std::string& path, ContentGroup* group) {
    if (!started_ || path.empty()) return false;
    if (group) {
        // A live archive is shared with the new group instead of being read again. Without a group
        // this check is skipped and the file is read anew.
        if (auto live = Find(ContentType::kArchive, path)) {
            group->Add(ContentType::kArchive, std::move(live), path);
            return true;
        }
    }
    auto archive = std::make_shared<ArchiveData>();
    archive->CreateGroup();
    ContentGroup* receiver = group ? group : defaultGroup_;
    receiver->Add(ContentType::kArchive, archive, path);
    index_[ContentType::kArchive][path] = archive;
    if (!loader_->Request(path, path, archive->GetGroup(), archive)) return false;
    // The request holds the archive only weakly; this reference keeps it alive until the loader is
    // idle, even if its group lets go.
    inFlight_.push_back(std::move(archive));
    return true;
}

bool ContentManager::Update(TimeSpan budget) {
    if (!started_) return false;
    qor::system::Stopwatch watch;
    watch.Start();
    for (auto request = loader_->PopCompleted(); request; request = loader_->PopCompleted()) {
        int type = request->type;
        // Entries from the loader carry a path but no name, so the type comes from the path's
        // extension and the name from its file part.
        if (type == ContentType::kFromExtension) type = GetTypeIdByExtension(request->path);
        std::string name = request->name.empty() ? GetFileName(request->path) : request->name;
        // Entries of an archive that only the in-flight list still holds
        // are dropped: nobody could reach them.
        auto archive = request->archive.lock();
        // The local pointer and the in-flight list make 2 references; a group that still holds the
        // archive makes it 3 or more.
        if (archive && archive.use_count() > 2) CreateContent(type, archive->GetGroup(), request->data, name);
        // Checked after the work, so even a zero budget handles one entry per call and loading
        // always moves on.
        if (watch.GetElapsed() >= budget) break;
    }
    // Idle requires an empty completed queue too, so entries left over by the budget keep their
    // archives alive for the next call.
    if (!inFlight_.empty() && loader_->IsIdle()) inFlight_.clear();
    return true;
}

bool ContentManager::IsLoading() {
    if (!started_) return false;
    if (loader_->IsIdle()) {
        inFlight_.clear();
        return false;
    }
    return true;
}

bool ContentManager::WaitForLoad(TimeSpan limit) {
    if (!started_) return true;
    const int64_t ticks = limit.ticks;
    // Rounded up: a wait shorter than a millisecond would be a busy loop.
    constexpr int64_t kPerMs = TimeSpan::kTicksPerMillisecond;
    // With a limit of 1.5 ms the division gives 1 and the remainder adds 1, so it waits 2 ms. Zero
    // stays 0 and only polls; negative waits without limit.
    const int64_t ms = ticks < 0 ? -1 : ticks / kPerMs + (ticks % kPerMs != 0);
    return loader_->WaitForCompleted(ms);
}

std::shared_ptr<void> ContentManager::Find(int type, const std::string& name) const {
    if (!started_) return nullptr;
    auto t = index_.find(type);
    if (t == index_.end()) return nullptr;
    auto n = t->second.find(name);
    // An expired entry stays in the index but locks to null, the same answer as a name never
    // added.
    return n == t->second.end() ? nullptr : n->second.lock();
}

std::shared_ptr<void> ContentManager::CreateContent(int type, ContentGroup* group, std::shared_ptr<BinData> bytes,
                                                    const std::string& name) {
    if (!started_ || name.empty()) return nullptr;
    if (group) {
        // An object already live under this type and name wins: it is shared with the group, and
        // the new bytes are not read.
        if (auto live = Find(type, name)) {
            group->Add(type, live, name);
            return live;
        }
    }
    auto reader = FindReader(type);
    if (!reader) return nullptr;
    // Packed bytes that would not unpack reach the reader as they are; that,
    // not what the reader makes of them, is what went wrong.
    const bool stillPacked = bytes && bytes->IsCompressed();
    // The result is dropped on purpose, so a refusal left from an earlier read is not reported
    // against this entry.
    reader->TakeRefusal();
    auto object = reader->Read(name.c_str(), std::move(bytes));
    std::string refusal = reader->TakeRefusal();
    if (stillPacked) refusal = "pac: the packed entry could not be unpacked (damaged packed block)";
    auto added = AddContent(group, type, name, std::move(object));
    if (!refusal.empty() && refusalSink_) refusalSink_({type, name, std::move(refusal)});
    return added;
}

std::shared_ptr<void> ContentManager::AddContent(ContentGroup* group, int type, const std::string& name,
                                                 std::shared_ptr<void> object) {
    if (!started_ || name.empty()) return nullptr;
    // The receiving group is the lasting owner. The index alone would let the object die once the
    // caller drops the returned pointer.
    ContentGroup* receiver = group ? group : defaultGroup_;
    receiver->Add(type, object, name);
    index_[type][name] = object;
    return object;
}

bool ContentManager::RegisterReader(int type, int extensionCount, const char* const* extensions,
                                    std::shared_ptr<IContentReader> reader) {
    // Runs before the reader is checked, so passing a null reader removes the current one and
    // returns false.
    UnregisterReader(type);
    if (!started_ || !reader) return false;
    readers_[type] = std::move(reader);
    for (int i = 0; extensions && i < extensionCount; ++i) {
        // An extension claimed by two types goes to the later one.
        if (extensions[i]) extensions_[extensions[i]] = type;
    }
    return true;
}

bool ContentManager::UnregisterReader(int type) {
    if (!started_) return false;
    auto r = readers_.find(type);
    if (r == readers_.end()) return false;
    readers_.erase(r);
    // Matches by type, so an extension since taken over by another type stays.
    std::erase_if(extensions_, [type](const auto& pair) { return pair.second == type; });
    return true;
}

std::shared_ptr<IContentReader> ContentManager::FindReader(int type) const {
    if (!started_) return nullptr;
    auto r = readers_.find(type);
    return r == readers_.end() ? nullptr : r->second;
}

int ContentManager::GetTypeIdByExtension(const std::string& fileName) const {
    const auto dot = fileName.rfind('.');
    // The key keeps its dot: "a.b.png" looks up ".png", and a name without a dot is looked up
    // whole. Type 0 means no match.
    const std::string extension = dot == std::string::npos ? fileName : fileName.substr(dot);
    auto e = extensions_.find(extension);
    return e == extensions_.end() ? 0 : e->second;
}

}  // namespace qor::content
