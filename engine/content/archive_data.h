#pragma once
#include "engine/content/content_group.h"

namespace qor::content {

// A requested archive. Its own group holds every entry; destroying the
// record drops that hold.
class ArchiveData {
public:
    ArchiveData() = default;
    virtual ~ArchiveData();
    ArchiveData(const ArchiveData&) = delete;
    ArchiveData& operator=(const ArchiveData&) = delete;

    // False when the record already has its group; else a new, open group.
    bool CreateGroup();
    ContentGroup* GetGroup() const { return group_; }

private:
    ContentGroup* group_ = nullptr;
};

}  // namespace qor::content
