#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/content/archive_data.h"
#include "engine/content/bin_data.h"
#include "engine/content/content_group.h"
#include "engine/content/content_reader.h"
#include "engine/content/content_type.h"
#include "engine/memory/allocator.h"
#include "engine/system/time_span.h"

namespace qor::content {

class ContentLoadThread;

// An entry that its reader could not use: the content type, the entry's name
// and why (the format, the field and its offset).
struct ContentRefusal {
    int type = 0;
    std::string name;
    std::string reason;
};

// Loads archives in the background and turns their entries into objects on
// the main thread. Every operation but Start refuses work while the manager
// is not started. Main thread only.
class ContentManager {
public:
    explicit ContentManager(nolt::IAllocator* allocator);
    virtual ~ContentManager();
    ContentManager(const ContentManager&) = delete;
    ContentManager& operator=(const ContentManager&) = delete;

    // False when already started, and false (with a message on stderr, the
    // manager left not started) when the loader thread cannot be created,
    // so no one waits for a loader that never runs.
    bool Start();
    bool Shutdown();
    bool IsStarted() const { return started_; }

    // Requests an archive for `group` (the default group when null).
    bool LoadArchive(const std::string& path, ContentGroup* group);
    // Builds finished entries until the budget is used up; at least one
    // entry per call whenever one waits.
    bool Update(TimeSpan budget);
    // Started and the loader still has an archive or an unbuilt entry.
    bool IsLoading();
    // Sleeps until Update has an entry to build or the loader is idle (true),
    // or until `limit` has passed without either being signalled (false).
    // For waits outside the frame loop (start-up), so that they do not spin
    // against the loader thread.
    bool WaitForLoad(TimeSpan limit);

    std::shared_ptr<void> Find(int type, const std::string& name) const;
    bool HasContent(int type, const std::string& name) const { return Find(type, name) != nullptr; }
    // Find cast to T; T's id comes from ContentTypeOf<T>.
    template <class T>
    std::shared_ptr<T> Get(const std::string& name) const {
        return std::static_pointer_cast<T>(Find(ContentTypeOf<T>::value, name));
    }

    std::shared_ptr<void> CreateContent(int type, ContentGroup* group, std::shared_ptr<BinData> bytes,
                                        const std::string& name);
    std::shared_ptr<void> AddContent(ContentGroup* group, int type, const std::string& name,
                                     std::shared_ptr<void> object);

    // Replaces whatever reader the id had, with its extensions.
    bool RegisterReader(int type, int extensionCount, const char* const* extensions,
                        std::shared_ptr<IContentReader> reader);
    // Registration by the reader's own kTypeId and kExtensions.
    template <class Reader, class... Args>
    bool RegisterReader(Args&&... args) {
        return RegisterReader(Reader::kTypeId, static_cast<int>(std::size(Reader::kExtensions)), Reader::kExtensions,
                              std::make_shared<Reader>(std::forward<Args>(args)...));
    }
    bool UnregisterReader(int type);
    // Hears every refused entry, on the main thread, once the entry has been
    // filed as its format's failure (the game goes on as without a sink).
    // The debug trace and `korvane-tool content check` listen here.
    void SetRefusalSink(std::function<void(const ContentRefusal&)> sink) { refusalSink_ = std::move(sink); }
    std::shared_ptr<IContentReader> FindReader(int type) const;
    // Id registered for the text from the last '.', else 0 (case-sensitive).
    int GetTypeIdByExtension(const std::string& fileName) const;

    nolt::IAllocator* GetAllocator() const { return allocator_; }
    ContentGroup* GetDefaultGroup() const { return defaultGroup_; }

private:
    bool started_ = false;
    nolt::IAllocator* allocator_;
    std::map<int, std::shared_ptr<IContentReader>> readers_;
    std::unordered_map<std::string, int> extensions_;
    std::map<int, std::unordered_map<std::string, std::weak_ptr<void>>> index_;
    ContentGroup* defaultGroup_ = nullptr;
    ContentLoadThread* loader_ = nullptr;
    std::function<void(const ContentRefusal&)> refusalSink_;
    // Archives with a request in flight: held here, on the main thread, so
    // that their groups stay valid for the entries still queued and die on
    // this thread when released while loading.
    std::vector<std::shared_ptr<ArchiveData>> inFlight_;
};

}  // namespace qor::content
