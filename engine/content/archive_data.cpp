/*
 * Gives an archive record its own open content group and resets it with the record.
 */
#include "engine/content/archive_data.h"

namespace qor::content {

ArchiveData::~ArchiveData() { ResetContentGroup(group_, nullptr); }

bool ArchiveData::CreateGroup() {
    if (group_) return false;
    group_ = new ContentGroup();
    group_->Open();
    return true;
}

}  // namespace qor::content
