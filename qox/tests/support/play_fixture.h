// Stand-in content for running the play screen in tests: plain coloured pictures and small
// animation scripts under every name the play screen, the mugs, the coasters, the waitress and
// a workplace scene load, so that the real scene files can be played before (or without) the
// drawn art. Pictures are MemImage pictures (see fenlow's support/mem_image.h).
//
// writeFrame composites a mode's visible sprites, in the order the video driver draws them,
// into a 24-bit BMP, so that a test can leave a frame to look at.
#pragma once

#include <map>
#include <string>

class GameMode;

namespace qoxtest {

// The common files: HUD pictures, mugs, coasters, sparkle, glow, clock, walk marker and the
// waitress "<letter>_rovia.anim" of each workplace.
std::map<std::string, std::string> playCommonFiles();
// The real scene file "<scene>.scene" and customer table of the workplace, with a stand-in for
// every picture and animation it names.
std::map<std::string, std::string> sceneFiles(const std::string& sScene);
// A file of the repository's generated content ("" when it cannot be read).
std::string contentFile(const std::string& sArchive, const std::string& sName);

// Writes the mode's visible sprites, composited in drawing order over black, as a BMP of the
// given size; true when the file was written.
bool writeFrame(GameMode& mode, const std::string& sPath, int nWidth = 640, int nHeight = 480);

} // namespace qoxtest
