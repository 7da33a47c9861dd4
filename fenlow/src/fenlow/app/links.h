// Web links: the small URL toolkit behind the pages the program opens in the user's browser
// (the high-score page, the home page, the crash-report page) and the link file shipped with
// the game.
//
// A URL specification is a plain URL, or "KEY::" followed by a registry path of the current
// user (the text up to its last backslash is the key, the text after it the value name; see
// fenlow/platform/registry.h), or "ENV::" followed by the name of an environment variable;
// the last two name where the URL is stored. The two page specifications default to pages of
// the maker's site under the reserved ".example" domain, so nothing real is contacted.
//
// openURL hands a target to the URL opener: by default the application's platform
// (IPlatform::openURL) when there is one, else the desktop's handler xdg-open started directly
// (launchDesktopOpener), never through a shell. It opens only http and https URLs and existing
// local files (given as an absolute path); a ".url" link file is read and the http or https URL
// it holds, or the file beside it that its relative link names, is opened instead. Its answer is
// true only when the target was handed on: a handler that is missing, or that fails within a
// short wait (xdg-open finding no browser, for one), answers false. Tests replace the opener
// with a recording stand-in (setURLOpener), so that nothing is ever launched.
//
// Free functions, usable without an application object (the page openers log when a log is
// open). Main thread, and the crash report's sending.
#pragma once

#include "orv2/str.h"

// url followed by "?" when it has no "?", else by "&".
ORV::String appendQuerySeparator(const char* pUrl);
// A copy in which every "?" after the first becomes "&".
ORV::String fixQuerySeparators(const ORV::String& sUrl);
// The text as one component of a URL query: letters, digits and "-._~" stay, every other byte
// becomes "%" and two upper-case hex digits, so outside text (a player's name) can never add a
// parameter, end the query or reach past the address.
ORV::String encodeURLComponent(const char* pText);
// The URL stored in the registry value a "KEY::" specification names (the five-character
// prefix dropped, the rest split at its last backslash into key path and value name; without a
// backslash the whole rest is the key path and the default value is read); "" when the value
// cannot be read or does not fit 1024 bytes.
ORV::String resolveRegistryURL(const char* pSpec);
// The value of the environment variable an "ENV::" specification names
// (GameApp::getEnvironmentVariable: "" when unset or 1024 bytes or longer).
ORV::String resolveEnvURL(const char* pSpec);
// The URL a specification stands for: resolved when it starts with "KEY::" or "ENV::",
// else the text itself.
ORV::String resolveURLSpec(const char* pSpec);

// What openURL hands a checked target to; true when the hand-off succeeded.
typedef bool (*URLOpener)(const char* pTarget);
// Replaces the opener; null restores the default.
void setURLOpener(URLOpener pOpener);

// Starts the desktop's handler "xdg-open" for a checked target (launchDetached,
// fenlow/platform/launch.h): its output is appended to the open log (dropped when none is
// open), and it is given the opener wait to fail. True when it started and did not fail within
// that time; otherwise logs "U: Opener failed : <target>" and answers false.
bool launchDesktopOpener(const char* pTarget);
// Milliseconds launchDesktopOpener waits for the handler to fail (4000 by default: xdg-open
// looking for a browser that is not there takes about 2 s on a busy machine; less than
// 0 counts as 0). The call returns as soon as the handler has ended.
void setDesktopOpenerWait(int nMilliseconds);
int getDesktopOpenerWait();

// Opens the target in the desktop's handler; true when it was handed on. An http or https URL
// (scheme in any case) is handed on as it is; a ".url" file (any case) that exists is read
// ("[InternetShortcut]" section, "URL=" line) and its URL handed on when that is http or
// https, or, when it is a relative path, the regular file it names in the link file's folder
// or below (no "..", ":" or backslash in it) as an absolute path; another existing regular
// file is handed on as an absolute path. Anything else (null, "", other schemes, missing
// files, links out of the link file's folder, a URL holding a control character) is refused
// with false and the log line "U: Not opened : <target>".
bool openURL(const char* pUrl);

// The page specifications (defaults: "https://www.zorbel.example/qox_highscore.php?f=fenlow&
// plat=linux" and "https://www.zorbel.example/index.php?f=fenlow&plat=linux").
void setHighScorePageSpec(const char* pSpec);
ORV::String getHighScorePageSpec();
void setHomePageSpec(const char* pSpec);
ORV::String getHomePageSpec();

// Logs "U: >oHU", opens the resolved high-score specification with pExtraQuery (may be null or
// empty) joined by appendQuerySeparator, every "?" after the first made "&", then logs
// "U: <oHU".
void openHighScorePage(const char* pExtraQuery);
// The same with the home-page specification and the lines "U: >oVU" and "U: <oVU".
void openHomePage(const char* pExtraQuery);
