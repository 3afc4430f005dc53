/*
 * Points the shared player at no file, by setting its playing music to null.
 */
#include "LyricEditorTestSupport.h"

#include "player/RVAudioPlayer.h"

namespace editortest {

void unloadSharedPlayer()
{
    RVAudioPlayer::shareAudioPlayer().setPlayingMusic(nullptr);
}

} // namespace editortest
