/*
 * Chooses the music to play, either one named piece or random picks from a playlist. Both routes
 * record the name before calling startMusic. Playlist pieces start unlooped, so a later
 * updatePlaylist finds the music ended and draws the next.
 */
#include "fenlow/platform/audiodriver.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "orv2/random.h"

using ORV::List;
using ORV::String;

void IAudioDriver::playMusic(const char* pName, bool bLoop) {
    ORV_TRACE("IAudioDriver::playMusic");
    if (m_sCurrentMusic == pName && isMusicPlaying()) {
        return;
    }
    // Otherwise updatePlaylist would go on with the old list once this piece ends.
    m_lPlaylist.clear();
    m_sCurrentMusic = pName;
    startMusic(GameApp::get()->getMusic(pName), bLoop);
}

void IAudioDriver::stopMusic() {
    ORV_TRACE("IAudioDriver::stopMusic");
    stopMusicPlayback(0.0f);
    m_sCurrentMusic = "";
    m_lPlaylist.clear();
}

void IAudioDriver::setPlaylist(const List<String>& lNames) {
    ORV_TRACE("IAudioDriver::setPlaylist");
    stopMusic();
    // Must follow stopMusic, which empties the playlist.
    m_lPlaylist = lNames;
    updatePlaylist(0.0f);
}

void IAudioDriver::updatePlaylist(float fSeconds) {
    ORV_TRACE("IAudioDriver::updatePlaylist");
    if (m_lPlaylist.isEmpty() || isMusicPlaying()) {
        return;
    }
    String sNext = m_lPlaylist.getFirst();
    if (m_lPlaylist.getLength() > 1) {
        // Draw again while the draw repeats the current music; a list holding nothing else
        // plays the current music again instead of drawing for ever.
        bool bOther = false;
        // With the list A, A, B and A current, bOther turns true at index 2, and the draw repeats
        // until it gives B.
        for (int i = 0; i < m_lPlaylist.getLength() && !bOther; ++i) {
            bOther = m_lPlaylist[i] != m_sCurrentMusic;
        }
        do {
            sNext = ORV::pickRandom(m_lPlaylist);
        } while (bOther && sNext == m_sCurrentMusic);
    }
    m_sCurrentMusic = sNext;
    startMusic(GameApp::get()->getMusic(sNext.c_str()), false);
}
