#include "LyricEditorTestSupport.h"

#include "Editor/Quenlit/RVAudioPlayer.h"

namespace editortest {

void unloadSharedPlayer()
{
    RVAudioPlayer::shareAudioPlayer().setPlayingMusic(nullptr);
}

} // namespace editortest
