// GameApp: the engine's application object. Exactly one exists per process, reached from
// everywhere through GameApp::get; the game derives its own application class from it.
//
// It owns the platform (which owns the video driver, the audio driver and the image factory),
// the stack of screens (GameMode objects, index 0 the topmost), a silent audio driver when it
// had to make one, the resource providers, and the caches of images, samples and music; it
// keeps the command-line arguments, the frame counter that images and textures use as their
// change stamp, and the process-wide log.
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
// Everything here runs on the main thread; log and emergencyExit may also be called by the
// crash handler.
#pragma once

#include "fenlow/audiodriver.h"
#include "fenlow/image.h"
#include "fenlow/point.h"
#include "fenlow/rescache.h"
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
class Animation;
class AnimationLoader;

class GameApp {
public:
    // Registers this object as the instance, opens the default log when none is open and logs
    // the engine version, the operating system and the memory.
    GameApp();
    // Deletes the resource providers, the platform (with its drivers) and an owned silent audio
    // driver, then unregisters the instance; cached objects are released last.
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
    // 8, wheel down 16). The dispatch down the mode stack is not here yet: these take nothing.

    // A key press (Alt+F4 excepted); true when it was handled. An unhandled press that carries
    // a character is followed by onChar.
    virtual bool onKeyDown(int nKey, int nModifiers) { return false; }
    virtual void onKeyUp(int nKey, int nModifiers) {}
    // A typed character (a 16-bit code unit).
    virtual void onChar(int nChar) {}
    // bIsMotion is false when only the stack or the controls changed under a still pointer.
    virtual void onMouseMove(int nX, int nY, bool bIsMotion) {}
    virtual void onMouseDown(int nButton, int nX, int nY) {}
    virtual void onMouseUp(int nButton, int nX, int nY) {}
    // The window's close box or Alt+F4.
    virtual void onQuitEvent() {}
    // The window gained both input focus and activation / lost either.
    virtual void onAppActivated() {}
    virtual void onAppDeactivated() {}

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
    // FatalErrorException "Resource file %s not found [%d]" (path, errno).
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

    // The mode at the index; an index outside the stack throws the list's FatalErrorException
    // "List index out of range : %d (have %d)".
    GameMode* getMode(int nIndex);
    // The index of the first mode from the top whose flags lack GameMode::kDrawBelow; the
    // stack size minus 1 when every mode has that flag (-1 for an empty stack). The video
    // driver draws the modes from this index up to index 0.
    int getLowestDrawnModeIndex();

    // ---- Process utilities ----

    // Appends the printf-style text (at most 4095 characters) to the log as it is; nothing
    // while no log is open.
    static void log(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
    // Closes the open log and opens path (created at the first message); nothing once logging
    // is disabled.
    static void openLog(const char* pPath);
    static void closeLog();
    // Opens "<prefix>.log" in the per-user data folder's appFolder.
    static void setLogFile(const char* pPrefix, const char* pAppFolder);
    // The open log's path; "dummy.log" when none is open.
    static ORV::String getLogFilePath();
    static ORV::LogFile* getLogFile() { return s_pLogFile; }
    // Every later openLog does nothing.
    static void disableLogging() { s_bLoggingDisabled = true; }
    // A modal message for the user (on standard error, the program has no dialog toolkit).
    static void showMessageBox(const char* pCaption, const char* pText);
    // The variable's value; "" when unset or 1024 bytes or longer.
    static ORV::String getEnvironmentVariable(const char* pName);
    static int getTotalMemoryMB();
    static int getFreeMemoryMB();
    // Shuts the platform down on the first call only, then ends the process with exit code 1.
    [[noreturn]] static void emergencyExit();

    // ---- Steps of the engine's start-up (also used by tests that bring their own drivers) ----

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

    IPlatform* m_pPlatform;                                 // owned; null until set
    IAudioDriver* m_pAudioDriver;                           // driver in use; null before start-up
    bool m_bOwnsSilentAudio;                                // m_pAudioDriver is ours to delete
    bool m_bAudioAvailable;                                 // the platform's audio driver started
    ORV::List<GameMode*> m_lModes;                          // mode stack, index 0 topmost; owned
    ORV::List<ORV::ResourceProvider*> m_lResourceProviders; // lookup order; owned
    ResCache<Image> m_rcImages;                             // lower-cased aliased name -> image
    ResCache<Sample> m_rcSamples;                           // name -> sample
    ResCache<Music> m_rcMusic;                              // name -> music
    ORV::Hash<ORV::String, ORV::String> m_hImageAliases;    // lower-case alias -> image name
    ORV::Hash<ORV::String, ORV::String> m_hResourceAliases; // lower-case alias -> resource name
    int m_nSoundVolume;                                     // 0..255, last set
    int m_nMusicVolume;                                     // 0..255, last set
    bool m_bRestoreFullscreen;                              // go fullscreen at the next activation
    int m_nFrameRate;                                       // frames per second, 0 until set
    int m_nFramePeriod;                                     // 1000 / frame rate in ms, 0 until set
    int m_nFrameCounter;                                    // change stamp
    ORV::List<ORV::String> m_lArguments;                    // command-line arguments

    // Animation cache and background loading.
    ORV::Hash<ORV::String, ORV::SmartPtr<Animation>> m_hAnimations;         // cache key -> animation
    ORV::Hash<ORV::String, ORV::SmartPtr<AnimationLoader>> m_hPreloadQueue; // cache key -> loader not started
    ORV::SmartPtr<AnimationLoader> m_pCurrentLoader; // background loader at work; null none
    ORV::String m_sCurrentLoaderKey;                 // cache key of m_pCurrentLoader
    bool m_bPreloading;                              // queued work may remain

    static GameApp* s_pInstance;      // the application object
    static ORV::LogFile* s_pLogFile;  // the open log, null when none
    static bool s_bLoggingDisabled;   // openLog does nothing
    static bool s_bEmergencyExitDone; // the platform was shut down by emergencyExit
};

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
