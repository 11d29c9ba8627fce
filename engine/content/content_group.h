#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace qor::content {

// Holds content objects for an owner (a scene, a task, an archive). Objects
// live as long as some group holds them.
class ContentGroup {
public:
    using Items = std::map<int, std::unordered_map<std::string, std::shared_ptr<void>>>;

    ContentGroup() = default;
    ~ContentGroup();
    ContentGroup(const ContentGroup&) = delete;
    ContentGroup& operator=(const ContentGroup&) = delete;

    // False when already open; else open and empty.
    bool Open();
    // Closes and drops every item; nothing when closed.
    void Release();
    // One object per (type, name): a second Add replaces the first.
    void Add(int type, std::shared_ptr<void> object, const std::string& name);

    bool IsOpen() const { return open_; }
    // The object under (type, name), or empty.
    std::shared_ptr<void> Get(int type, const std::string& name) const;
    size_t GetCount() const;

private:
    bool open_ = false;
    Items items_;
};

// Replaces an owned group pointer, deleting the group it held.
void ResetContentGroup(ContentGroup*& owned, ContentGroup* group);

}  // namespace qor::content
