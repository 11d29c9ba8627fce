/*
 * Keeps shared references to objects in a map by type and then name, so dropping a group frees
 * only what nothing else holds. Opening and releasing toggle a flag that adding and lookup do not
 * consult.
 */
#include "engine/content/content_group.h"

namespace qor::content {

ContentGroup::~ContentGroup() {
    // Swap out first so an object whose destructor looks at groups never
    // sees a half-destroyed map.
    Items gone;
    gone.swap(items_);
}

bool ContentGroup::Open() {
    if (open_) return false;
    open_ = true;
    items_.clear();
    return true;
}

void ContentGroup::Release() {
    if (!open_) return;
    // Closed and emptied before the objects die, so a destructor that looks back finds a closed,
    // empty group.
    open_ = false;
    Items gone;
    gone.swap(items_);
}

void ContentGroup::Add(int type, std::shared_ptr<void> object, const std::string& name) {
    items_[type][name] = std::move(object);
}

std::shared_ptr<void> ContentGroup::Get(int type, const std::string& name) const {
    auto t = items_.find(type);
    if (t == items_.end()) return nullptr;
    auto n = t->second.find(name);
    return n == t->second.end() ? nullptr : n->second;
}

size_t ContentGroup::GetCount() const {
    size_t n = 0;
    for (const auto& [type, names] : items_) n += names.size();
    return n;
}

void ResetContentGroup(ContentGroup*& owned, ContentGroup* group) {
    // The new pointer is in place before the old group's destructors run. Passing the group
    // already held would leave a dangling pointer.
    ContentGroup* old = owned;
    owned = group;
    delete old;
}

}  // namespace qor::content
