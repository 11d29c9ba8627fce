#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/bin_data.h"

namespace qor::content {

class ArchiveData;
class ContentGroup;

// One queued archive (type -2) or one finished entry (type -1).
struct ContentRequest {
    int32_t type = -1;
    std::string name;  // content name; the path for an archive, empty for an entry
    std::string path;  // archive path or entry name
    int32_t wholeArchive = 0;
    // Receives the result; belongs to `archive`, so it is only touched while
    // the archive is known to live.
    ContentGroup* group = nullptr;
    // The loader thread never owns the record (so it is never destroyed
    // there); the manager keeps it alive while its request is in flight.
    std::weak_ptr<ArchiveData> archive;
    std::shared_ptr<BinData> data;
};

}  // namespace qor::content
