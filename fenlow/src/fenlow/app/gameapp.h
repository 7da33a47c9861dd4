// GameApp: the engine's application object. Exactly one exists per process, reached from
// everywhere through GameApp::get; the game derives its own application class from it.
//
// It owns the platform (which owns the video driver, the audio driver and the image factory),
// the stack of screens (GameMode objects, index 0 the topmost) and the modes that ended in the
// current frame, a silent audio driver when it had to make one, the resource providers, the
// caches of images, samples, music and animations, the current theme and the settings table; it
// keeps the command-line arguments, the frame counter that images and textures use as their
// change stamp, and the process-wide log.
//
// Main loop (run): frames start at most once per frame period (1000 / frame rate ms, measured
// from the end of the previous frame's wait, with no wait after a frame that overran); each
// measures the elapsed time, steps the music playlist, updates the modes from the top (with the
// elapsed time clamped after start-up), pumps the platform's events into the input dispatch
// below, draws through the video driver and then deletes the modes that ended meanwhile. The
// clock and the wait are the platform's (getTicks, delay), so a platform with a virtual clock
// runs the loop deterministically.
//
// Resource road: a name goes through the resource-alias table, then to every mounted provider
// in mount order (each tried with a list of suffixes); images are found under their
// lower-cased, image-aliased name in the image cache, which loads a miss through the
// platform's image factory; samples and music are cached under their names as given and
// loaded by the audio driver's loaders.
//
// The log is a plain append-only file whose path the program chooses (openLog); every message
// opens, appends to and closes it, so it survives a crash. Messages carry their own component
// prefix ("G: ", "D: ", ...) and line end. When no log is open at construction, a default log
// "fenlow.log" in the per-user data folder ($XDG_DATA_HOME/Fenlow, see sysutil.h) is opened:
// tests open a log of their own (or point XDG_DATA_HOME at a temp folder) first.
//
// Everything here runs on the main thread; recordCrash and handleCrash are for the crash
// handler (recordCrash is async-signal-safe).
//
// The class is implemented in six files by concern: gameapp.cpp (construction, screen, sound,
// process utilities, main loop, mode stack), gameapp_input.cpp (input state and dispatch),
// gameapp_resources.cpp (resource road and caches), gameapp_settings.cpp (start-up, theme,
// settings), gameapp_strings.cpp (string tables, language packs) and gameapp_crash.cpp (crash
// report).
#pragma once

#include "fenlow/core/point.h"
#include "fenlow/core/rescache.h"
#include "fenlow/graphics/image.h"
#include "fenlow/platform/audiodriver.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

namespace ORV {
class LogFile;
class Resource;
class ResourceProvider;
} // namespace ORV

class IPlatform;
class IVideoDriver;
class IAudioDriver;
class GameMode;
class Theme;
class Animation;
class AnimationLoader;

class GameApp {
public:
    // Registers this object as the instance, opens the default log when none is open and logs
    // the engine version, the operating system and the memory.
    GameApp();
    // Deletes the modes (the stack topmost first, then those that ended and were not deleted
    // yet), the resource providers, the platform (with its drivers) and an owned silent audio
    // driver, then unregisters the instance and releases the theme; cached objects go last.
    virtual ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // The application object; null before its constructor and after its destructor.
    static GameApp* get() { return s_pInstance; }

    // ---- Arguments, platform, clock ----

    // A copy of the command-line arguments after the program name.
    void setArguments(const ORV::List<ORV::String>& lArgs);
    ORV::List<ORV::String> getArguments() const { return m_lArguments; }
    // The platform, owned from now on (a platform set earlier is not deleted here).
    void setPlatform(IPlatform* pPlatform) { m_pPlatform = pPlatform; }
    IPlatform* getPlatform() const { return m_pPlatform; }
    // The platform's video driver; null without a platform.
    IVideoDriver* getVideoDriver() const;
    // The audio driver in use: the platform's when it started, else the silent one; null
    // before start-up.
    IAudioDriver* getAudioDriver() const { return m_pAudioDriver; }
    // The platform's audio driver started.
    bool isAudioAvailable() const { return m_bAudioAvailable; }
    // Milliseconds of the platform clock.
    int getTicks();
    // Change stamp for surfaces, images and textures; the main loop advances it twice a frame.
    int getFrameCounter() const { return m_nFrameCounter; }
    // Frames per second; the frame period becomes 1000 / fps in integers (0 for fps <= 0).
    void setFrameRate(int nFps);
    int getFrameRate() const { return m_nFrameRate; }

    // ---- Main loop ----

    // What a frame longer than the max frame time does.
    enum LongFramePolicy {
        kLongFrameKeep = 0, // nothing: the elapsed time is handed on as it is
        kLongFrameSkip = 1, // the frame updates no mode
        kLongFrameClamp = 2 // the modes get the max frame time instead
    };

    // The start-up hook that run calls first; nothing here. The game's hook sets the platform,
    // loads the settings and calls initSystems.
    virtual void init() {}
    // init, then frames until quit was called; then finishRun. Returns the exit code. Called
    // once. No platform after init fails the assertion "getPlatform() != NULL". An exception
    // from a frame leaves run at once (nothing is saved).
    int run();
    // The end of every run, however the frames ended (the quit question, a closed window, a
    // termination signal): saveSettings, then the screen cleared to black and shown. Returns
    // the exit code.
    int finishRun();
    // One frame, with nLast and nNext (platform milliseconds) updated in place: waits until nNext
    // (no wait when the previous frame overran), measures the time since nLast, steps the
    // playlist, updates the modes (unless skipped; a long frame handled by the policy), pumps the
    // events, draws when there is something to draw, advances the frame counter twice, and,
    // unless bModal, deletes the modes that ended during the frame (in the order they ended).
    void runFrame(int& nLast, int& nNext, bool bModal);
    // The loop ends after the current frame and run returns nCode.
    void quit(int nCode);
    bool isQuitRequested() const { return m_bQuitRequested; }
    int getExitCode() const { return m_nExitCode; }
    // Longest elapsed time a frame hands to the modes, and the LongFramePolicy for longer frames
    // (before start-up 100 s and kLongFrameKeep; start-up sets 0.05 s and kLongFrameClamp).
    void setMaxFrameTime(float fSeconds, int nPolicy);
    float getMaxFrameTime() const { return m_fMaxFrameTime; }
    int getLongFramePolicy() const { return m_nLongFramePolicy; }
    // Milliseconds between frame starts: 1000 / frame rate in integers, 0 (no pacing) until set.
    int getFramePeriod() const { return m_nFramePeriod; }
    // Ticks the modes from the top down: each active mode gets GameMode::tick; the walk goes
    // below a mode only when its flags (read before its tick) have GameMode::kUpdateBelow. A
    // mode pushed during a tick is not ticked in that walk, and none is ticked twice.
    void update(float fDt);
    // When false, frames draw nothing (default true).
    void setDrawEnabled(bool bEnabled) { m_bDrawEnabled = bEnabled; }
    // The next frame updates no mode.
    void setSkipNextUpdate(bool bSkip) { m_bSkipNextUpdate = bSkip; }

    // ---- Screen, through the platform's video driver ----

    // With a platform: the driver's setFullscreen, then onVideoModeChanged.
    void setFullscreen(bool bFullscreen);
    // False without a platform.
    bool isFullscreen();
    void toggleFullscreen();
    void minimize();
    // Leaves fullscreen first (remembering to restore it on the next activation).
    static void minimizeApp();
    void setRestoreFullscreen() { m_bRestoreFullscreen = true; }
    int getScreenWidth();
    int getScreenHeight();
    void getScreenSize(int* pW, int* pH);
    void setWindowCaption(const char* pUtf8);
    // The game's own cursor sprite, drawn last at the mouse position.
    void setCursorImage(ORV::SmartPtr<Image> pImage);
    void showCursor(bool bVisible);
    bool isCursorVisible();
    // Called after every switch between fullscreen and window and after minimizing; nothing.
    virtual void onVideoModeChanged() {}
    // The pointer entered / left the window: the system cursor is hidden / shown.
    virtual void onMouseFocusGained();
    virtual void onMouseFocusLost();

    // ---- Input from the platform's event pump (keys as SDL key symbols with SDL modifier
    // masks, positions in logical pixels, buttons as bits: left 1, middle 2, right 4, wheel up
    // 8, wheel down 16). Each dispatcher walks a copy of the mode stack taken when the event
    // arrives, from the top down, so handlers may push and pop modes meanwhile. An active mode
    // is offered the event (its focused or hovered control first, then the mode itself); a mode
    // whose flags lack GameMode::kInputBelow ends the walk, handled or not (inactive modes are
    // passed over, but their flag still decides). After any change of the stack the next key or
    // button release reaches nobody, until a key or button is pressed again.

    // A key press (Alt+F4 excepted); true when it was handled. F12 and Alt+Return toggle
    // fullscreen before any mode sees the key; a press nobody takes goes to onUnhandledKeyDown.
    // An unhandled press that carries a character is followed by onChar.
    virtual bool onKeyDown(int nKey, int nModifiers);
    // Ignored while releases are swallowed; a release nobody takes goes to onUnhandledKeyUp.
    virtual void onKeyUp(int nKey, int nModifiers);
    // A typed character (a 16-bit code unit); dropped when nobody takes it. Never swallowed.
    virtual void onChar(int nChar);
    // Keeps each active mode's hovered control under the pointer (leave and enter hooks), moves
    // the focused and the hovered control; with bIsMotion the mode's handleMouseMove too.
    // bIsMotion is false when only the stack or the controls changed under a still pointer.
    virtual void onMouseMove(int nX, int nY, bool bIsMotion);
    // Offered to the active modes whose mouse-button mask shares a bit with nButton: the hovered
    // control, else (no control under the pointer) the mode's focus is cleared; then the mode.
    virtual void onMouseDown(int nButton, int nX, int nY);
    // As onMouseDown, to the hovered and the focused control (both called), then the mode;
    // ignored while releases are swallowed.
    virtual void onMouseUp(int nButton, int nX, int nY);
    // The window's close box or Alt+F4: every active mode from the top is asked
    // GameMode::onQuitRequested until one takes it (input-below plays no part); else requestQuit.
    virtual void onQuitEvent();
    // The window gained both input focus and activation: fullscreen comes back when it was left
    // by deactivation, releases are no longer swallowed, the screen is redrawn and every mode
    // hears GameMode::onAppActivated.
    virtual void onAppActivated();
    // The window lost input focus or activation: fullscreen is to come back at the next
    // activation, the system cursor shows, and every mode hears GameMode::onAppDeactivated.
    virtual void onAppDeactivated();
    // A key press that no mode took; false (not handled).
    virtual bool onUnhandledKeyDown(int nKey, int nModifiers) { return false; }
    // A key release that no mode took; nothing.
    virtual void onUnhandledKeyUp(int nKey, int nModifiers) {}
    // F12, or Return with either Alt key (modifier bits 0x300): toggleFullscreen and true.
    bool handleFullscreenKey(int nKey, int nModifiers);
    // Feeds the pointer's current position to onMouseMove as a non-motion event, so hover
    // states follow changes of the stack or of the controls under a still pointer.
    void resendMousePosition();

    // ---- Quit and exit confirmation ----

    // A quit request nobody took: with the confirmation enabled it is shown once (showExitConfirm)
    // until resetExitConfirm; disabled, quit(1).
    virtual void requestQuit();
    // Shows the game's exit confirmation; nothing here.
    virtual void showExitConfirm() {}
    void setExitConfirmEnabled(bool bEnabled) { m_bExitConfirmEnabled = bEnabled; }
    bool isExitConfirmEnabled() const { return m_bExitConfirmEnabled; }
    // The next request shows the confirmation again.
    void resetExitConfirm() { m_bExitConfirmShown = false; }

    // ---- Theme ----

    // The theme must not be null (an assertion); it replaces the current one, and the mouse
    // cursor becomes its default cursor.
    void setTheme(ORV::SmartPtr<Theme> pTheme);
    // The current theme; null before start-up.
    ORV::SmartPtr<Theme> getTheme() const;
    // A new theme loaded from the theme file becomes the current one; then every control in the
    // control layers of every mode on the stack gets Control::onThemeChanged.
    void loadTheme(const char* pFile);

    // ---- Input state, through the platform ----

    // Logical pixels; either pointer may be null.
    void getMousePosition(int* pX, int* pY);
    Point getMousePoint();
    void setMousePosition(int nX, int nY);
    // nButton: 1 left, 2 middle, 3 right.
    bool isMouseButtonDown(int nButton);
    bool isKeyDown(int nKey);
    int getModifiers();
    int getJoystickCount();
    ORV::String getJoystickName(int nJoystick);
    int getJoystickAxisCount(int nJoystick);
    int getJoystickButtonCount(int nJoystick);
    float getJoystickAxis(int nJoystick, int nAxis);
    bool isJoystickButtonDown(int nJoystick, int nButton);

    // ---- Sound and music, through the audio driver in use ----

    // The channel used, or -1; a channel that plays is panned back to the centre.
    int playSample(ORV::SmartPtr<Sample> pSample, bool bLoop, int nChannel);
    // nPan 0 (left) .. 255 (right).
    void setSamplePanning(int nChannel, int nPan);
    // At once; -1 stops every channel.
    void stopSample(int nChannel);
    // Halts the music, forgets its name and clears the playlist.
    void stopMusic();
    void stopAllSounds();
    void haltMusic();
    // Nothing when that music already plays.
    void playMusic(const char* pName, bool bLoop);
    void startMusic(ORV::SmartPtr<Music> pMusic, bool bLoop);
    ORV::String getCurrentMusic();
    // 0..255, stored and passed on as v / 255.
    void setMusicVolume(int nVolume);
    void setSoundVolume(int nVolume);
    int getMusicVolume() const { return m_nMusicVolume; }
    int getSoundVolume() const { return m_nSoundVolume; }

    // ---- Resource providers ----

    // Adds the provider (owned from now on) at the front of the lookup order or at its end,
    // then merges its alias files. Returns the provider's node in the lookup list.
    ORV::ListNode<ORV::ResourceProvider*>* addResourceProvider(ORV::ResourceProvider* pProvider,
                                                               bool bAtFront);
    // Logs "G: +<path>"; mounts the resource archive at path. A missing file throws
    // FatalErrorException "Resource file %s not found [%d]" (path, errno); an archive that does
    // not open (a bad header, a damaged index) "Resource file %s is damaged : <the archive's
    // error>"; a file that cannot be opened throws the FileAccessException that names it.
    void addResourceFile(const char* pPath, bool bAtFront);
    // Logs "G: +<path>"; mounts the folder.
    void addResourceFolder(const char* pPath, bool bAtFront);
    // Unlinks the provider without deleting it (the caller owns it again).
    void removeResourceProvider(ORV::ListNode<ORV::ResourceProvider*>* pNode);
    // Merges the provider's "image-alias.txt" and "resource-alias.txt", when it has them.
    void loadAliasFiles(ORV::ResourceProvider* pProvider);
    // The lower-cased text's lines "alias target" merged into the table (later aliases win).
    void loadAliasFile(ORV::Resource* pResource, ORV::Hash<ORV::String, ORV::String>& hAliases);

    // ---- Resource lookup ----

    // The name after its resource alias, looked for in each provider in lookup order with each
    // suffix in order (providers are the outer loop). pSuffixes is a null-terminated array;
    // null or empty means the name alone. sPath becomes the provider's path, "" when nothing
    // was found; *pResFile the provider that has it (null when none has). A null pResFile fails
    // the assertion "pResFile".
    void findResource(ORV::String& sPath, const char* pName, ORV::ResourceProvider** pResFile,
                      const char** pSuffixes);
    // The path of findResource; "" when nothing was found.
    ORV::String getResourcePath(const char* pName, const char** pSuffixes = nullptr);
    bool hasResource(const char* pName);
    // The resource's bytes; ResourceException "GameApp::getResource() : Resource '%s' not
    // found" when no provider has it.
    ORV::SmartPtr<ORV::Resource> getResource(const char* pName);
    // Every provider's list of names, in lookup order (repeats included).
    ORV::List<ORV::String> getResourceNames();
    // Logs every name of getResourceNames between two "U: " rulers.
    void dumpResourceNames();
    // Hook for a missing resource that the caller replaces by a fallback; nothing here.
    void reportMissingResource(const char* pMessage) {}

    // ---- Images (names lower-cased, image aliases applied) ----

    // The cached image, loaded through the image factory on first use (and kept unless the
    // cache is disabled). Load errors pass through.
    ORV::SmartPtr<Image> getImage(const char* pName);
    // The cached image (by alias target, else by the name as passed), else the factory's
    // load(name, flag != 0) registered under the name.
    ORV::SmartPtr<Image> getImageWithFlag(const char* pName, int nFlag);
    // Stores the image under the lower-cased name; bKeep protects it from every purge.
    void addImage(const char* pName, ORV::SmartPtr<Image> pImage, bool bKeep = false);
    // Cached, or the image factory can load it.
    bool imageExists(const char* pName);
    bool isImageCached(const char* pName);
    // Drops the entry when only the cache (and the caller's call) holds it; true when dropped.
    bool purgeImage(const char* pName);
    void purgeAllImages();
    ORV::List<ORV::String> getCachedImageNames();
    // Purges the cached images that are not in lKeep, a list taken earlier with
    // getCachedImageNames (the images loaded since then).
    void purgeImagesNotIn(const ORV::List<ORV::String>& lKeep);
    // A disabled image cache still answers from its entries but stores no new image. Returns
    // the previous setting.
    bool setImageCacheEnabled(bool bEnabled);
    // The platform's image factory; fails an assertion when there is no platform or factory.
    ImageFactory* getImageFactory();
    // A blank image from the factory, with alpha when bit 0 of nFlags is set; not cached.
    ORV::SmartPtr<Image> createImage(int nW, int nH, int nFlags);
    // An image over the caller's pixels (not copied; they must outlive the image); not cached.
    ORV::SmartPtr<Image> createImageFromPixels(void* pPixels, int nW, int nH, int nDepth, int nPitch,
                                               unsigned nRMask, unsigned nGMask, unsigned nBMask,
                                               unsigned nAMask);

    // ---- Samples and music (names as given, case-sensitive) ----

    ORV::SmartPtr<Sample> getSample(const char* pName);
    ORV::SmartPtr<Music> getMusic(const char* pName);
    bool sampleExists(const char* pName);
    bool musicExists(const char* pName);
    bool purgeSample(const char* pName);
    bool purgeMusic(const char* pName);
    void purgeAllSamples();
    void purgeAllMusic();

    // ---- Animations (cache key: the explicit key, else the script name followed by "-" and
    // each option; the options are the script's parameters) ----

    // Queues the script for background loading under its key, unless that key is cached or
    // queued already. The script resource is read now (a missing one throws here).
    void preloadAnimation(const char* pName);
    void preloadAnimation(const char* pName, const char* pKey, const ORV::List<ORV::String>& lOptions);
    // One step of background loading: the queue's next loader starts when none runs (in the
    // queue's key order), and runs one step; a finished animation goes into the cache. A
    // script error drops the loader and passes through.
    void updatePreloading();
    // Queued work may remain.
    bool isPreloading() const { return m_bPreloading; }
    // The cached animation; a key the background loader works on is finished at once, a queued
    // one is dropped from the queue and loaded at once, anything else is loaded at once. The
    // animation is named after its key.
    ORV::SmartPtr<Animation> getAnimation(const char* pName);
    ORV::SmartPtr<Animation> getAnimation(const char* pName, const char* pKey,
                                          const ORV::List<ORV::String>& lOptions);
    bool hasAnimation(const char* pKey);
    // Drops the cache entry (the animation dies when nobody else holds it).
    void removeAnimation(const char* pKey);
    // Drops every cached animation that nobody else holds.
    void purgeAllAnimations();
    // The cache keys, in the cache's order.
    ORV::List<ORV::String> getAnimationNames();
    // Logs the sizes of the cached images and animations; the report empties the animation
    // cache.
    void logCacheStats();

    // ---- Mode stack (index 0 is the topmost mode) ----

    // Pushes the mode (not null; owned from now on): the old top loses the focus, the mode goes
    // on top, releases are swallowed, a new mode (state GameMode::kStateNew) gets
    // GameMode::onStart, the mode runs (state GameMode::kStateRunning) and, when still on top,
    // gains the focus; then the hover states follow the pointer and the screen is redrawn.
    void startMode(GameMode* pMode);
    // Takes the topmost mode off the stack (GameMode::endMode and suspendMode call it after
    // setting the state): an ended mode is deleted after the frame, any other is forgotten (its
    // owner keeps it). The new top, if any, gains the focus, hover follows, and the screen is
    // redrawn. Releases are swallowed.
    void popTopMode();
    // Runs frames with the mode on top (flags active, visible, draw below: the modes under it
    // are drawn but frozen) until it leaves the top; it is not deleted before the next ordinary
    // frame. Returns the topmost mode then (null for an empty stack).
    GameMode* runModal(GameMode* pMode);
    // Starts the mode behind a transition mode ("Assertion failed : pTransition" when null): the
    // transition gets GameMode::initTransition(1, pMode, 0) and is started; it starts the mode.
    void startModeWithTransition(GameMode* pMode, GameMode* pTransition);
    // When true, startMode and popTopMode give no focus hooks.
    void setFocusHooksDisabled(bool bDisabled) { m_bFocusHooksDisabled = bDisabled; }
    // The topmost mode; null for an empty stack.
    GameMode* getTopMode();
    // The mode at the index; an index outside the stack throws the list's FatalErrorException
    // "List index out of range : %d (have %d)".
    GameMode* getMode(int nIndex);
    int getModeCount() const { return m_lModes.getLength(); }
    // The index of the first mode from the top whose flags lack GameMode::kDrawBelow; the
    // stack size minus 1 when every mode has that flag (-1 for an empty stack). The video
    // driver draws the modes from this index up to index 0.
    int getLowestDrawnModeIndex();
    // Key and button releases are ignored until the next press.
    bool isSwallowingReleases() const { return m_bSwallowUps; }

    // ---- Settings (one table of text keys and values, kept in one compressed file) ----

    // The value; "" for a missing key. The text stays valid until the key's value changes.
    const char* getSetting(const char* pKey);
    // Stores a copy (in memory only).
    void setSetting(const char* pKey, const char* pValue);
    bool hasSetting(const char* pKey);
    // "Fullscreen" upper-cased is "TRUE".
    bool getFullscreenSetting();
    // 1 for the fullscreen setting, or-ed with the depth bits of the "BPP" setting (15 or 16
    // give 4, 24 gives 8, 32 gives 12, anything else 0).
    int getVideoFlagsFromSettings();
    // The defaults that a load starts from: "Fullscreen" "TRUE", both volumes "255".
    virtual void setDefaultSettings();
    // The table becomes the defaults with the settings file merged over them, the volumes
    // held at 0..255; then it is written back at once. When the file cannot be created there:
    // in a folder that exists (made read-only, on a disk mounted read-only) the game goes on with
    // what was read, and the log and standard error say "G: Saves will be refused while the
    // settings folder cannot be written : <reason>"; where no folder for it exists or can be
    // made, FileAccessException "GameApp::saveSettingsTo : <reason>" is thrown.
    void loadSettings();
    // Merges the file's pairs over the table; nothing when the file is missing. A file hidden
    // by a folder that cannot be searched logs (and writes on standard error) "G: <path> cannot
    // be read (<reason>); using defaults". Anything but a regular file at the path (a folder, a
    // pipe, a device) is never opened: it is left in place with the log line "G: <path> is not
    // a regular file, left in place; using defaults". One in the older big-endian form is read
    // at the second attempt. A file that neither attempt reads changes nothing and logs once
    // "G: ** Bad config, using defaults ** : <why the first attempt failed>" (and "; read
    // big-endian : <why>" when the second failed otherwise); it is renamed "<path>.bad" (logged
    // "G: Damaged settings kept as <path>.bad"), so the clean file written over it does not
    // destroy it; the copies kept before move on to "<path>.bad.1" ..
    // "<path>.bad.<kKeptDamagedCopies - 1>", the oldest dropping out.
    void loadSettingsFrom(const char* pPath);
    // Writes the table (a zlib stream of an object stream holding the hash); nothing once
    // saving is disabled (false). A folder of the file that is missing (removed while the game
    // runs) is made again first, logged "G: Settings folder <folder> was missing : made again".
    // The file is made in memory and replaces the old one through a temporary file, each step
    // checked (replaceFileContents): a kill at any moment leaves the old or the new file whole.
    // Any failure (a full or failing disk, a folder that cannot be written or made, a path that
    // is not a regular file) keeps the old file, logs "G: Settings not saved : <reason>" and
    // returns false; nothing is thrown: the program goes on with the table in memory, and the
    // next save tries again. True when the file was written.
    bool saveSettingsTo(const char* pPath);
    // saveSettingsTo(the settings file).
    bool writeSettings();
    // Why the last write of the settings (the start's, saveSettingsTo's) was refused, for the
    // player: where and the system's reason, "<folder> (<reason>)" (see replaceFileContents);
    // "" before the first write and from the next write that goes through on. A write skipped
    // because saving is disabled leaves it as it was.
    const ORV::String& getSaveRefusal() const { return m_sSaveRefusal; }
    bool isSaveRefused() const { return m_sSaveRefusal.length() > 0; }
    // Every mode gets GameMode::onSaveSettings (top first), then "Fullscreen" and, when audio
    // is available, the volumes are stored, and the table is written.
    virtual void saveSettings();
    void clearSettings();
    // The settings file becomes "<prefix>config.dat" in the per-user data folder's appFolder.
    static void setConfigFile(const char* pPrefix, const char* pAppFolder);
    // The settings file; "config.dat" in the per-user data folder "Fenlow" until
    // setConfigFile ("config.dat" in the working folder only when no data folder is usable).
    static ORV::String getConfigFile();
    // Every later save does nothing.
    static void disableSettingsSave() { s_bSettingsSaveDisabled = true; }
    // Damaged settings files kept beside the settings file, the newest first.
    static constexpr int kKeptDamagedCopies = 5;

    // ---- String tables (every visible text is a key into one table; see the free functions
    // loadStringTableText and loadStringTableXml below for the two file forms) ----

    // Reads the resource (getResource: a missing one throws its ResourceException) into the
    // string table, over the keys loaded before: a name ending in ".xml" (any case) is read in
    // the spreadsheet form, anything else in the text form.
    void loadStringTable(const char* pResourceName);
    // The text stored under the upper-cased key; the key pointer itself (null included) when
    // the table lacks it, so an untranslated text shows its key. The text stays valid until the
    // key is loaded again.
    const char* getString(const char* pKey);
    // The table holds the upper-cased key (false for null).
    bool hasString(const char* pKey);
    // Every key (upper-cased), in the table's order.
    ORV::List<ORV::String> getStringNames();
    // Logs every key between the rulers "U: ----- String names -----" and
    // "U: ------------------------".
    void dumpStringNames();
    // The key's text used as a printf format with the arguments that follow. The table's text
    // is outside data, so its conversions are checked first against pConversions, the
    // conversions the caller passes (for example "%s" or "%d%d"; see formatMatches): when they
    // differ, or the key is missing, the result is the key itself, unformatted, and a mismatch
    // is logged ("G: String <key> does not take <conversions>").
    ORV::String formatString(const char* pKey, const char* pConversions, ...);

    // ---- Language packs: files "<prefix>_<language>.dat" in the working folder, one per data
    // prefix (a file "<prefix>.dat" counts for the default language) ----

    // Language -> its file names, one slot per prefix in prefix order ("" where it has none):
    // every file of the working folder (folders are passed over) whose name, with every ".dat"
    // removed and lower-cased, begins with a prefix (the first that matches, compared in lower
    // case) fills that prefix's slot of the language after the name's first "_" (the default
    // language without one). Unless bAllowIncomplete, languages with an empty slot are dropped.
    static ORV::Hash<ORV::String, ORV::List<ORV::String>>
    scanLanguagePacks(const ORV::List<ORV::String>& lPrefixes, const char* pDefaultLanguage,
                      bool bAllowIncomplete);
    // The first of lPreferred that is installed; else the first installed language in the
    // table's order; "" when none is installed.
    static ORV::String pickLanguage(ORV::Hash<ORV::String, ORV::List<ORV::String>>& hInstalled,
                                    const ORV::List<ORV::String>& lPreferred);
    // The files (findLanguageFiles) or the code (findLanguage) of the language picked among the
    // complete ones; FatalErrorException "No installed languages found" when there is none.
    static ORV::List<ORV::String> findLanguageFiles(const ORV::List<ORV::String>& lPrefixes,
                                                    const ORV::List<ORV::String>& lPreferred,
                                                    const char* pDefaultLanguage);
    static ORV::String findLanguage(const ORV::List<ORV::String>& lPrefixes,
                                    const ORV::List<ORV::String>& lPreferred, const char* pDefaultLanguage);

    // ---- Process utilities ----

    // Appends the printf-style text (at most 4095 characters) to the log as it is; nothing
    // while no log is open.
    static void log(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
    // Closes the open log and opens path (created at the first message); nothing once logging
    // is disabled. A pipe, a socket or a folder at the path is never opened: its messages are
    // lost, said once on stderr ("G: <path> is not a regular file, left in place; nothing is
    // logged").
    static void openLog(const char* pPath);
    static void closeLog();
    // Opens "<prefix>.log" in the per-user data folder's appFolder.
    static void setLogFile(const char* pPrefix, const char* pAppFolder);
    // The open log's path; "dummy.log" when none is open.
    static ORV::String getLogFilePath();
    static ORV::LogFile* getLogFile() { return s_pLogFile; }
    // Every later openLog does nothing.
    static void disableLogging() { s_bLoggingDisabled = true; }
    // A message for the user: caption and text on standard error and in the log ("G: Message
    // box : <caption> : <text>"), then shown by the message-box presenter when one is set (the
    // game sets one that draws a window, fenlow/sdl/sdl_messagebox.h), which returns when the
    // player has closed it or a termination request (SIGINT, SIGTERM) has ("G: Message box
    // closed by a termination request").
    static void showMessageBox(const char* pCaption, const char* pText);
    // What shows a message box in a window; true when it was shown and closed.
    typedef bool (*MessageBoxPresenter)(const char* pCaption, const char* pText);
    // The presenter showMessageBox uses after standard error and the log; null (the default)
    // for none.
    static void setMessageBoxPresenter(MessageBoxPresenter pPresenter) {
        s_pMessageBoxPresenter = pPresenter;
    }
    // The variable's value; "" when unset or 1024 bytes or longer.
    static ORV::String getEnvironmentVariable(const char* pName);
    // Physical memory in MB (sysinfo); 0 when it cannot be read.
    static int getTotalMemoryMB();
    static int getFreeMemoryMB();
    // Shuts the platform down on the first call only, then ends the process with exit code 1.
    [[noreturn]] static void emergencyExit();

    // ---- Crash report (the log of the run that failed, sent to the maker's report page in
    // the user's browser; see fenlow/app/internet.h for the payload) ----

    // Arms (bEnabled) or disarms the report; armed, pUrl is the report page (not null:
    // "Assertion failed : sURL"). Also prepares the crash record for the current log.
    static void setCrashReport(bool bEnabled, const char* sURL);
    static bool isCrashReportEnabled() { return s_bCrashReportEnabled; }
    // Sends the report of the current run once per process (disarming it): logs "U: Collecting
    // log", builds the page address from the log's last run ("(unable to read log)" when it
    // cannot be read), logs "U: URL size <bytes>" and hands the address to openURL. Only when
    // that succeeded is the log deleted ("U: Log reset" starts the new one) and "U: Log sent"
    // logged; otherwise the log stays and "U: Log not sent" is logged. True when the hand-off
    // succeeded; false when not armed or it failed. For escaped exceptions: never from a signal
    // handler.
    static bool sendCrashLog();
    // Async-signal-safe: the crash lines and the stack dump go to the log, and when the report
    // is armed, the log is kept as the pending report for the next start.
    static void recordCrash(int nCode);
    // The crash handler's whole work: a watchdog first (SIGALRM after 5 s ends the process with
    // exit code 1, so that none of the steps after it can hang it), then recordCrash, the window
    // out of fullscreen when there is a video driver, and emergencyExit (exit code 1). A crash
    // inside those steps ends the process at once (see fenlow/platform/crashsignals.h).
    [[noreturn]] static void handleCrash(int nCode);
    // A crash of an earlier run left its report (beside the current log).
    static bool hasPendingCrashReport();
    // Offers the pending report to the report page: when armed and a report is pending, the
    // same payload and address as sendCrashLog, from the kept log; the pending file is deleted
    // once the hand-off succeeded ("U: Pending crash report sent"), else kept ("U: Pending crash
    // report not sent"). Does not disarm the report of the current run.
    static bool sendPendingCrashReport();
    // Deletes the pending report unsent.
    static void discardPendingCrashReport();

    // ---- Engine start-up ----

    // Video flags that initSystems reads from the settings (getVideoFlagsFromSettings).
    static constexpr int kVideoFlagsFromSettings = static_cast<int>(0xF0000000u);
    // Video flag bit: start without trying the audio driver.
    static constexpr int kVideoFlagNoAudio = 0x2;

    // Brings the engine up once the platform is set: starts the platform ("No platform
    // specified" without one), the video driver ("No video driver specified" without one) and
    // the video mode (nWidth x nHeight logical, the flags of IVideoDriver::setVideoMode; the
    // value kVideoFlagsFromSettings takes them from the settings); then the audio driver, or the
    // silent driver when audio is disabled by kVideoFlagNoAudio, missing or failing; connects the
    // caches, registers the bitmap font factories and the built-in resources, installs a default
    // theme, applies the volume settings, seeds rand from ORV::defaultRandom and sets 60 frames per second
    // with frames clamped to 0.05 s. Each step is logged. pIcon may be null.
    void initSystems(int nWidth, int nHeight, int nVideoFlags, ORV::SmartPtr<Image> pIcon);
    // The image "greyoverlaypatch" (80 x 60 black at alpha 128, never purged) and, at the front
    // of the lookup order, a memory provider holding the built-in system font's glyph sheet
    // "Fenlow::SystemFont.png".
    void addBuiltinResources();
    // The driver all audio calls go to (owned when bOwned, as the silent driver is; an owned
    // driver set earlier is deleted) and whether the platform's audio driver started.
    void useAudioDriver(IAudioDriver* pDriver, bool bOwned, bool bAvailable);
    // Images load through the platform's image factory, samples and music through the loaders
    // of the audio driver in use (left unset while there is none). Needs a platform.
    void connectResourceCaches();

protected:
    // The mode stack itself, index 0 topmost. The application owns the modes on it and deletes
    // those still there when it is destroyed.
    ORV::List<GameMode*>& getModeStack() { return m_lModes; }

private:
    // The image cache key of a name: lower-cased, then replaced by its image alias.
    ORV::String imageKey(const char* pName);

    // A copy of the stack for a dispatcher to walk while handlers change the stack.
    ORV::List<GameMode*> snapshotModes() const { return m_lModes; }
    // Gives every mode of a snapshot of the stack, top first, active or not, the hook.
    void tellEveryMode(void (GameMode::*pHook)());
    // Renames the damaged settings file pPath "<pPath>.bad" after moving the copies kept
    // before one number up (see loadSettingsFrom); logged.
    void keepDamagedSettings(const char* pPath);

    IPlatform* m_pPlatform;                                 // owned; null until set
    IAudioDriver* m_pAudioDriver;                           // driver in use; null before start-up
    bool m_bOwnsSilentAudio;                                // m_pAudioDriver is ours to delete
    bool m_bQuitRequested;                                  // the loop ends after this frame
    int m_nExitCode;                                        // what run returns
    ORV::List<GameMode*> m_lModes;                          // mode stack, index 0 topmost; owned
    ORV::SmartPtr<Theme> m_pTheme;                          // current theme; null until set
    ORV::List<GameMode*> m_lEndedModes;                     // ended this frame, in order; owned
    bool m_bAudioAvailable;                                 // the platform's audio driver started
    ORV::List<ORV::ResourceProvider*> m_lResourceProviders; // lookup order; owned
    ResCache<Image> m_rcImages;                             // lower-cased aliased name -> image
    ResCache<Sample> m_rcSamples;                           // name -> sample
    ResCache<Music> m_rcMusic;                              // name -> music
    ORV::Hash<ORV::String, ORV::String> m_hImageAliases;    // lower-case alias -> image name
    ORV::Hash<ORV::String, ORV::String> m_hResourceAliases; // lower-case alias -> resource name
    int m_nSoundVolume;                                     // 0..255, last set
    int m_nMusicVolume;                                     // 0..255, last set
    bool m_bExitConfirmShown;                               // the confirmation is up
    bool m_bExitConfirmEnabled;                             // quit requests ask first
    bool m_bRestoreFullscreen;                              // go fullscreen at the next activation
    bool m_bFocusHooksDisabled;                             // stack changes give no focus hooks
    bool m_bSwallowUps;                                     // releases ignored until the next press
    int m_nFrameRate;                                       // frames per second, 0 until set
    int m_nFramePeriod;                                     // 1000 / frame rate in ms, 0 until set
    int m_nFrameCounter;                                    // change stamp
    bool m_bDrawEnabled;                                    // frames draw
    bool m_bSkipNextUpdate;                                 // the next frame updates nothing
    float m_fMaxFrameTime;                                  // longest dt handed to the modes, s
    int m_nLongFramePolicy;                                 // LongFramePolicy
    ORV::List<ORV::String> m_lArguments;                    // command-line arguments
    ORV::Hash<ORV::String, ORV::String> m_hSettings;        // the settings table
    ORV::String m_sSaveRefusal;                             // why the last write was refused; ""
    ORV::Hash<ORV::String, ORV::String> m_hStrings;         // upper-cased key -> text

    // Animation cache and background loading.
    ORV::Hash<ORV::String, ORV::SmartPtr<Animation>> m_hAnimations;         // cache key -> animation
    ORV::Hash<ORV::String, ORV::SmartPtr<AnimationLoader>> m_hPreloadQueue; // cache key -> loader not started
    ORV::SmartPtr<AnimationLoader> m_pCurrentLoader; // background loader at work; null none
    ORV::String m_sCurrentLoaderKey;                 // cache key of m_pCurrentLoader
    bool m_bPreloading;                              // queued work may remain

    static GameApp* s_pInstance;                       // the application object
    static ORV::LogFile* s_pLogFile;                   // the open log, null when none
    static bool s_bLoggingDisabled;                    // openLog does nothing
    static bool s_bEmergencyExitDone;                  // the platform was shut down by emergencyExit
    static bool s_bSettingsSaveDisabled;               // saves do nothing
    static ORV::String s_sConfigFile;                  // the settings file; "" until chosen
    static bool s_bCrashReportEnabled;                 // sendCrashLog may send (once)
    static ORV::String s_sCrashReportURL;              // the report page
    static MessageBoxPresenter s_pMessageBoxPresenter; // shows message boxes; null for none
};

// ---- String-table forms ----
//
// Text form: UTF-8 text (a leading byte-order mark is dropped), split into lines at every CR
// and LF. A "#" starts a comment to the end of the line, except when a backslash precedes it:
// "\#" stands for "#". Lines blank after that are skipped. A line is a key (up to the first
// space or tab, upper-cased) and its value (the rest, leading spaces and tabs removed, trailing
// blanks kept); a key alone gives the empty value. In the value "\n", "\r", "\t" and "\\"
// become line feed, carriage return, tab and one backslash, replaced in that order. A line
// whose key is "." appends its value to the previous key's value (a "." line before any key
// throws the table's "Hash key not found" FatalErrorException).
//
// Spreadsheet form (XML): the text nodes directly inside data, cell and row elements (the
// three innermost, names in any case) alternate between key (upper-cased) and value (leading
// blanks removed, the same four escapes). A syntax error ends the reading; the pairs read
// before it stay.
//
// Both store into table, replacing earlier values of the same keys.
void loadStringTableText(const char* pText, ORV::Hash<ORV::String, ORV::String>& table);
void loadStringTableXml(const char* pText, ORV::Hash<ORV::String, ORV::String>& table);

// True when the printf conversions of pFormat take the same arguments, in the same order, as
// those of pConversions: both are read as printf formats, and each conversion counts by the
// argument it consumes (int for d i o u x X c, long for those with l, long long with ll or z
// or j, double for f F e E g G a A with or without l, const char* for s). "%%" takes
// nothing. A format with any other conversion ("%n", "%p", "%ls", "%Lf", "*" widths or
// precisions, "$" positions, a lone "%" at the end) never matches.
bool formatMatches(const char* pFormat, const char* pConversions);

// Scope guard: the image cache stores no new image while it lives, and gets its previous
// setting back when it ends.
class DisableImageCache {
public:
    DisableImageCache();
    virtual ~DisableImageCache();
    DisableImageCache(const DisableImageCache&) = delete;
    DisableImageCache& operator=(const DisableImageCache&) = delete;

private:
    bool m_bWasEnabled; // the setting before the guard
};
