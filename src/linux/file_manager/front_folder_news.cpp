#include "linux/file_manager/front_folder_news.hpp"

namespace tvl {

void FrontFolderNews::following(bool announcesChanges) {
    followed = true;
    announces = announcesChanges;
    hasAnnounced = false;
    mustAsk = true;
}

void FrontFolderNews::lost() {
    followed = false;
    mustAsk = true;
}

void FrontFolderNews::changedWithValue() {
    hasAnnounced = true;
    valueCame = true;
}

void FrontFolderNews::changedBeforeRead() { hasAnnounced = true; }

void FrontFolderNews::changedWithoutValue() {
    hasAnnounced = true;
    mustAsk = true;
}

void FrontFolderNews::ownerChanged() { mustAsk = true; }

void FrontFolderNews::frontWindowMayHaveChanged() { mustAsk = true; }

FrontFolderPass FrontFolderNews::decide(TimePoint now, bool folderShownSince) const {
    if (!followed || mustAsk || folderShownSince) return FrontFolderPass::ask;
    if (!lastFullRead || now - *lastFullRead >= kFullReadInterval) return FrontFolderPass::ask;
    if (!announces && !hasAnnounced) return FrontFolderPass::ask;
    return valueCame ? FrontFolderPass::takeValue : FrontFolderPass::askNothing;
}

void FrontFolderNews::asked(TimePoint now) {
    mustAsk = false;
    valueCame = false;
    lastFullRead = now;
}

void FrontFolderNews::tookValue() { valueCame = false; }

}  // namespace tvl
