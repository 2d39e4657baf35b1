#include "linux/file_manager/front_folder_ask_rule.hpp"

namespace tvl {

void FrontFolderAskRule::following(bool announcesChanges) {
    followed = true;
    announces = announcesChanges;
    hasAnnounced = false;
    mustAsk = true;
}

void FrontFolderAskRule::lost() {
    followed = false;
    mustAsk = true;
}

void FrontFolderAskRule::changedWithValue() {
    hasAnnounced = true;
    valueCame = true;
}

void FrontFolderAskRule::changedBeforeRead() { hasAnnounced = true; }

void FrontFolderAskRule::changedWithoutValue() {
    hasAnnounced = true;
    mustAsk = true;
}

void FrontFolderAskRule::ownerChanged() { mustAsk = true; }

void FrontFolderAskRule::frontWindowMayHaveChanged() { mustAsk = true; }

FrontFolderPass FrontFolderAskRule::decide(TimePoint now, bool folderShownSince) const {
    if (!followed || mustAsk || folderShownSince) return FrontFolderPass::ask;
    if (!lastFullRead || now - *lastFullRead >= kFullReadInterval) return FrontFolderPass::ask;
    if (!announces && !hasAnnounced) return FrontFolderPass::ask;
    return valueCame ? FrontFolderPass::takeValue : FrontFolderPass::askNothing;
}

void FrontFolderAskRule::asked(TimePoint now) {
    mustAsk = false;
    valueCame = false;
    lastFullRead = now;
}

void FrontFolderAskRule::tookValue() { valueCame = false; }

}  // namespace tvl
