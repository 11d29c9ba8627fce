/*
 * Creates the started manager, registers the two core readers and loads the static archive,
 * blocking until the loader is idle. Readers must be registered before that load: Update builds
 * entries through them, and the parameter tables are looked up under the tsv type.
 */
#include "engine/content/content_startup.h"

namespace qor::content {

std::unique_ptr<ContentManager> CreateContentManager(nolt::IAllocator* allocator) {
    auto content = std::make_unique<ContentManager>(allocator);
    content->Start();
    return content;
}

bool RegisterCoreReaders(ContentManager& content) {
    // Both calls run before the results are combined, so a failure of the first does not skip the
    // second.
    const bool bin = content.RegisterReader<ContentReaderBinData>();
    const bool tsv = content.RegisterReader<ContentReaderParamMap>();
    return bin && tsv;
}

bool LoadArchiveAndWait(ContentManager& content, const std::string& path, ContentGroup* group) {
    const bool requested = content.LoadArchive(path, group);
    // IsLoading is not tied to one archive, so earlier requests are waited for as well.
    while (content.IsStarted() && content.IsLoading()) {
        content.WaitForLoad(kContentStepBudget);
        content.Update(kContentStepBudget);
    }
    return requested;
}

StaticContent LoadStaticContent(ContentManager& content, const std::string& path) {
    LoadArchiveAndWait(content, path);
    StaticContent s;
    s.debugMode = content.HasContent(ContentType::kBinData, "__debug.txt");
    s.params = content.Get<BasicParamMap<char16_t>>("params.tsv");
    s.modeDefault = content.Get<BasicParamMap<char16_t>>("mode.default.tsv");
    s.modeRanker = content.Get<BasicParamMap<char16_t>>("mode.ranker.tsv");
    s.text = content.Get<BasicParamMap<char16_t>>("text.tsv");
    return s;
}

}  // namespace qor::content
