// GameApp: the resource road (providers, aliases, lookup) and the caches of images, samples,
// music and animations built on it.
#include "fenlow/app/gameapp.h"

#include "fenlow/animation/animation.h"
#include "fenlow/animation/animationrw.h"
#include "fenlow/platform/audiodriver.h"
#include "fenlow/platform/platform.h"
#include "fenlow/platform/videodriver.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/resource.h"
#include "orv2/resourcefile.h"
#include "orv2/tokenfilereader.h"

#include <cerrno>

using ORV::Hash;
using ORV::List;
using ORV::Resource;
using ORV::ResourceProvider;
using ORV::SmartPtr;
using ORV::String;

// ---- Resource providers ----

ORV::ListNode<ResourceProvider*>* GameApp::addResourceProvider(ResourceProvider* pProvider, bool bAtFront) {
    // The node returned is the handle that removeResourceProvider takes back. The position in the
    // list is the search order, so a provider added at the front hides resources of the same name
    // in those behind it.
    ORV_TRACE("GameApp::addResourceProvider");
    ORV::ListNode<ResourceProvider*>* pNode =
        bAtFront ? m_lResourceProviders.prepend(pProvider) : m_lResourceProviders.append(pProvider);
    // Aliases go into tables shared by the whole app, whichever end of the list the provider
    // joined, so an alias may lead to a resource held by another provider.
    loadAliasFiles(pProvider);
    return pNode;
}

void GameApp::addResourceFile(const char* pPath, bool bAtFront) {
    ORV_TRACE("GameApp::addResourceFile");
    log("G: +%s\n", pPath);
    // Cleared first, so that the number in the message below cannot be left over from an earlier
    // call.
    errno = 0;
    if (!ORV::File::exists(pPath)) {
        // Copied at once, because formatting the message may itself change errno.
        int nErr = errno;
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Resource file %s not found [%d]", pPath, nErr).c_str());
    }
    ORV::ResourceFile* pArchive = nullptr;
    try {
        pArchive = new ORV::ResourceFile(pPath);
    } catch (const ORV::FileAccessException&) {
        // Handlers are tried in order, so this one has to stand before the general one: an access
        // error passes on unchanged, and any other ORV::Exception becomes a fatal error that names
        // the file.
        throw;
    } catch (const ORV::Exception& e) {
        // The archive's own messages do not name the file; the person who has to replace it
        // needs to know which one.
        ORV_THROW(ORV::FatalErrorException,
                  String::format("Resource file %s is damaged : %s", pPath, e.getMessage()).c_str());
    }
    // Reached only after the archive has opened, so a file that fails leaves neither a node in the
    // list nor aliases behind.
    addResourceProvider(pArchive, bAtFront);
}

void GameApp::addResourceFolder(const char* pPath, bool bAtFront) {
    ORV_TRACE("GameApp::addResourceFolder");
    log("G: +%s\n", pPath);
    // Unlike addResourceFile, no check is made here that the path exists.
    addResourceProvider(new ORV::FilesystemResourceProvider(pPath), bAtFront);
}

void GameApp::removeResourceProvider(ORV::ListNode<ResourceProvider*>* pNode) {
    ORV_TRACE("GameApp::removeResourceProvider");
    // Only the list entry goes: aliases read from this provider stay in the tables.
    m_lResourceProviders.removeNode(pNode);
}

void GameApp::loadAliasFiles(ResourceProvider* pProvider) {
    ORV_TRACE("GameApp::loadAliasFiles");
    // Both alias files are optional, and they are asked of this provider directly, not through
    // findResource, so each provider contributes its own.
    if (pProvider->exists("image-alias.txt")) {
        SmartPtr<Resource> pRes(pProvider->load("image-alias.txt"));
        loadAliasFile(pRes, m_hImageAliases);
    }
    if (pProvider->exists("resource-alias.txt")) {
        SmartPtr<Resource> pRes(pProvider->load("resource-alias.txt"));
        loadAliasFile(pRes, m_hResourceAliases);
    }
}

void GameApp::loadAliasFile(Resource* pResource, Hash<String, String>& hAliases) {
    ORV_TRACE("GameApp::loadAliasFile");
    // Lowering the whole text makes both the aliases and their targets lower case. This is why
    // imageKey lowers a name before it looks it up.
    String sText = pResource->toString().toLower();
    ORV::TokenFileReader reader(sText.c_str());
    Hash<String, String> hRead = reader.readAsHash();
    hAliases.setAll(hRead);
    hAliases.rehash();
}

// ---- Resource lookup ----

void GameApp::findResource(String& sPath, const char* pName, ResourceProvider** pResFile,
                           const char** pSuffixes) {
    ORV_TRACE("GameApp::findResource");
    ORV_ASSERT(pResFile);
    *pResFile = nullptr;
    String sName(pName);
    // An alias is followed once only: if a leads to b and b to c, asking for a looks for b.
    if (m_hResourceAliases.hasKey(sName)) {
        sName = m_hResourceAliases.get(sName);
    }
    // With no suffix list, or an empty one, the name is tried as it stands. With a list, the bare
    // name is tried only if the list holds an empty suffix: "hit" with {".ogg", nullptr} tries
    // "hit.ogg" alone.
    static const char* const kNameAlone[] = {"", nullptr};
    const char* const* pTry = (pSuffixes == nullptr || pSuffixes[0] == nullptr) ? kNameAlone : pSuffixes;
    for (ORV::ListNode<ResourceProvider*>* pNode = m_lResourceProviders.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        ResourceProvider* pProvider = pNode->value;
        // The suffixes are run through inside each provider, so provider order outranks suffix
        // order. With {".ogg", ".wav"}, a first provider holding only hit.wav wins over a second
        // one holding hit.ogg.
        for (int i = 0; pTry[i] != nullptr; ++i) {
            String sCandidate = sName + pTry[i];
            if (pProvider->exists(sCandidate.c_str())) {
                *pResFile = pProvider;
                sPath = pProvider->getPath(sCandidate.c_str());
                return;
            }
        }
    }
    // Nothing matched: the path is empty and *pResFile is still null from the start. Callers test
    // for the empty path.
    sPath = "";
}

String GameApp::getResourcePath(const char* pName, const char** pSuffixes) {
    ORV_TRACE("GameApp::getResourcePath");
    String sPath;
    // Needed only because findResource insists on a place for the provider; the value is dropped.
    ResourceProvider* pProvider = nullptr;
    findResource(sPath, pName, &pProvider, pSuffixes);
    return sPath;
}

bool GameApp::hasResource(const char* pName) {
    ORV_TRACE("GameApp::hasResource");
    return getResourcePath(pName) != "";
}

SmartPtr<Resource> GameApp::getResource(const char* pName) {
    ORV_TRACE("GameApp::getResource");
    ORV::setTraceArg(pName);
    String sPath;
    ResourceProvider* pProvider = nullptr;
    findResource(sPath, pName, &pProvider, nullptr);
    // A name that was not found and a provider whose load gives null both end in the exception
    // below, so a caller never gets a null resource from here.
    if (sPath != "" && pProvider != nullptr) {
        SmartPtr<Resource> pRes(pProvider->load(sPath.c_str()));
        if (ORV::notNULL(pRes)) {
            return pRes;
        }
    }
    ORV_THROW(ORV::ResourceException,
              String::format("GameApp::getResource() : Resource '%s' not found", pName ? pName : "").c_str());
}

List<String> GameApp::getResourceNames() {
    ORV_TRACE("GameApp::getResourceNames");
    List<String> lNames;
    for (ORV::ListNode<ResourceProvider*>* pNode = m_lResourceProviders.getHeadNode(); pNode != nullptr;
         pNode = pNode->next) {
        // Lists are joined in search order without removing repeats, so a name held by two
        // providers is listed twice.
        lNames.appendAll(pNode->value->list());
    }
    return lNames;
}

void GameApp::dumpResourceNames() {
    ORV_TRACE("GameApp::dumpResourceNames");
    List<String> lNames = getResourceNames();
    log("U: ----- Resource names -----\n");
    for (int i = 0; i < lNames.getLength(); ++i) {
        log("U: ");
        // The name goes in as an argument, not as the format, so a percent sign in it is printed
        // as it is.
        log("%s", lNames[i].c_str());
        log("\n");
    }
    log("U: --------------------------\n");
}

// ---- Images ----

String GameApp::imageKey(const char* pName) {
    ORV_TRACE("GameApp::imageKey");
    // Lower case comes first because the alias keys are lower case. The result is the cache key,
    // and addImage lowers its names the same way so that the two meet.
    String sKey = String(pName).toLower();
    if (m_hImageAliases.hasKey(sKey)) {
        sKey = m_hImageAliases.get(sKey);
    }
    return sKey;
}

ImageFactory* GameApp::getImageFactory() {
    ORV_TRACE("GameApp::getImageFactory");
    ORV_ASSERT(m_pPlatform != nullptr);
    ImageFactory* pFactory = m_pPlatform->getImageFactory();
    ORV_ASSERT(pFactory);
    return pFactory;
}

SmartPtr<Image> GameApp::getImage(const char* pName) {
    ORV_TRACE("GameApp::getImage");
    ORV::setTraceArg(pName);
    return m_rcImages.get(imageKey(pName));
}

// nFlag counts only when the image has to be loaded here; one found in the cache is returned as it
// is, whatever flag it was loaded with.
SmartPtr<Image> GameApp::getImageWithFlag(const char* pName, int nFlag) {
    ORV_TRACE("GameApp::getImageWithFlag");
    ORV::setTraceArg(pName);
    String sLower = String(pName).toLower();
    if (m_hImageAliases.hasKey(sLower)) {
        String sTarget = m_hImageAliases.get(sLower);
        if (m_rcImages.has(sTarget)) {
            return m_rcImages.get(sTarget);
        }
    }
    String sName(pName);
    if (m_rcImages.has(sName)) {
        return m_rcImages.get(sName);
    }
    SmartPtr<Image> pImage = getImageFactory()->load(sName, nFlag != 0);
    addImage(pName, pImage, false);
    return pImage;
}

void GameApp::addImage(const char* pName, SmartPtr<Image> pImage, bool bKeep) {
    ORV_TRACE("GameApp::addImage");
    m_rcImages.add(String(pName).toLower(), pImage, bKeep);
}

bool GameApp::imageExists(const char* pName) {
    ORV_TRACE("GameApp::imageExists");
    String sKey = imageKey(pName);
    // The cache is asked as well as the factory, because an image put in by addImage, such as the
    // built-in "greyoverlaypatch", need not have a file behind it.
    return m_rcImages.has(sKey) || getImageFactory()->exists(sKey);
}

bool GameApp::isImageCached(const char* pName) {
    ORV_TRACE("GameApp::isImageCached");
    // Aliases are not followed here or in purgeImage: both work on the key that addImage stores
    // under. For an aliased image, pass the alias's target.
    return m_rcImages.has(String(pName).toLower());
}

bool GameApp::purgeImage(const char* pName) {
    ORV_TRACE("GameApp::purgeImage");
    return m_rcImages.purge(String(pName).toLower());
}

void GameApp::purgeAllImages() {
    ORV_TRACE("GameApp::purgeAllImages");
    m_rcImages.purgeAll();
}

List<String> GameApp::getCachedImageNames() {
    ORV_TRACE("GameApp::getCachedImageNames");
    return m_rcImages.getNames();
}

// Walks both lists once, side by side, so lKeep must hold names exactly as getCachedImageNames
// gives them and in the same order. With a, b, c, d cached, keeping b, d purges a and c; keeping
// d, b purges b too, since it is passed while d is still awaited. A name that is not cached holds
// up every name after it.
void GameApp::purgeImagesNotIn(const List<String>& lKeep) {
    ORV_TRACE("GameApp::purgeImagesNotIn");
    // The names are fetched before the loop, so purging does not shift the list being walked.
    List<String> lCached = getCachedImageNames();
    int nKeep = 0;
    int nKeepCount = lKeep.getLength();
    for (int i = 0; i < lCached.getLength(); ++i) {
        if (nKeep < nKeepCount && lCached[i] == lKeep[nKeep]) {
            ++nKeep;
        } else {
            purgeImage(lCached[i].c_str());
        }
    }
}

bool GameApp::setImageCacheEnabled(bool bEnabled) {
    ORV_TRACE("GameApp::setImageCacheEnabled");
    // The result must be the state before the call: DisableImageCache stores it and puts it back.
    return m_rcImages.setEnabled(bEnabled);
}

SmartPtr<Image> GameApp::createImage(int nW, int nH, int nFlags) {
    ORV_TRACE("GameApp::createImage");
    // Only the lowest bit of nFlags is used; the others are ignored.
    return getImageFactory()->createImage(nW, nH, (nFlags & 1) != 0);
}

SmartPtr<Image> GameApp::createImageFromPixels(void* pPixels, int nW, int nH, int nDepth, int nPitch,
                                               unsigned nRMask, unsigned nGMask, unsigned nBMask,
                                               unsigned nAMask) {
    ORV_TRACE("GameApp::createImageFromPixels");
    return getImageFactory()->createFromPixels(pPixels, nW, nH, nDepth, nPitch, nRMask, nGMask, nBMask,
                                               nAMask);
}

// ---- Samples and music ----

SmartPtr<Sample> GameApp::getSample(const char* pName) {
    ORV_TRACE("GameApp::getSample");
    ORV::setTraceArg(pName);
    // Unlike image names, sample and music names are neither lowered nor run through the image
    // aliases, so the spelling must match between get, exists and purge.
    return m_rcSamples.get(String(pName));
}

SmartPtr<Music> GameApp::getMusic(const char* pName) {
    ORV_TRACE("GameApp::getMusic");
    ORV::setTraceArg(pName);
    return m_rcMusic.get(String(pName));
}

bool GameApp::sampleExists(const char* pName) {
    ORV_TRACE("GameApp::sampleExists");
    String sName(pName);
    IResourceLoader<Sample>* pLoader = m_rcSamples.getLoader();
    // The loader is set by connectResourceCaches and may be null before that; then only samples
    // already in the cache count as existing.
    return m_rcSamples.has(sName) || (pLoader != nullptr && pLoader->exists(sName));
}

bool GameApp::musicExists(const char* pName) {
    ORV_TRACE("GameApp::musicExists");
    String sName(pName);
    IResourceLoader<Music>* pLoader = m_rcMusic.getLoader();
    return m_rcMusic.has(sName) || (pLoader != nullptr && pLoader->exists(sName));
}

bool GameApp::purgeSample(const char* pName) {
    ORV_TRACE("GameApp::purgeSample");
    return m_rcSamples.purge(String(pName));
}

bool GameApp::purgeMusic(const char* pName) {
    ORV_TRACE("GameApp::purgeMusic");
    return m_rcMusic.purge(String(pName));
}

void GameApp::purgeAllSamples() {
    ORV_TRACE("GameApp::purgeAllSamples");
    m_rcSamples.purgeAll();
}

void GameApp::purgeAllMusic() {
    ORV_TRACE("GameApp::purgeAllMusic");
    m_rcMusic.purgeAll();
}
// ---- Animations ----

namespace {

// The animation cache key: the explicit key, else the name with "-" and each option appended.
String animationKey(const char* pName, const char* pKey, const List<String>& lOptions) {
    // An empty key counts as no key.
    if (pKey != nullptr && pKey[0] != '\0') {
        return pKey;
    }
    String sKey(pName);
    // The order of the options is part of the key: "walk" with "red" and "2" gives "walk-red-2",
    // while "2" and "red" give "walk-2-red" and so a second cache entry.
    for (int i = 0; i < lOptions.getLength(); ++i) {
        sKey += "-";
        sKey += lOptions[i];
    }
    return sKey;
}

// Bytes of an image's logical size at its pixel depth, and that depth in whole bytes.
int imageBytes(Image* pImage, int* pBytesPerPixel) {
    int nBytesPerPixel = pImage->getPixelFormat().m_nBitsPerPixel / 8;
    if (pBytesPerPixel != nullptr) {
        *pBytesPerPixel = nBytesPerPixel;
    }
    // An 80 x 60 image at 32 bits gives 80 * 4 * 60 = 19200 bytes.
    return pImage->getWidth() * nBytesPerPixel * pImage->getHeight();
}

} // namespace

void GameApp::preloadAnimation(const char* pName) {
    ORV_TRACE("GameApp::preloadAnimation");
    preloadAnimation(pName, nullptr, List<String>());
}

void GameApp::preloadAnimation(const char* pName, const char* pKey, const List<String>& lOptions) {
    ORV_TRACE("GameApp::preloadAnimation");
    ORV::setTraceArg(pName);
    String sKey = animationKey(pName, pKey, lOptions);
    // An animation already finished or waiting is not queued again. Nothing is parsed line by line
    // here; that is left to updatePreloading.
    if (m_hAnimations.hasKey(sKey) || m_hPreloadQueue.hasKey(sKey)) {
        return;
    }
    SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
    pLoader->setParams(lOptions);
    pLoader->begin(pName);
    m_hPreloadQueue.set(sKey, pLoader);
    m_bPreloading = true;
}

// Each call parses at most one step of one script, which spreads the loading over many calls. A
// script that is done after three steps takes three calls, as the first call both picks the loader
// and parses. The flag is cleared only by a later call that finds no current loader and an empty
// queue.
void GameApp::updatePreloading() {
    ORV_TRACE("GameApp::updatePreloading");
    if (!m_bPreloading) {
        return;
    }
    if (ORV::isNULL(m_pCurrentLoader)) {
        List<String> lKeys = m_hPreloadQueue.getKeys();
        if (lKeys.isEmpty()) {
            m_bPreloading = false;
            return;
        }
        m_sCurrentLoaderKey = lKeys[0];
        // The loader leaves the queue as it becomes the current one, so from here on it is found
        // only through m_pCurrentLoader and m_sCurrentLoaderKey.
        m_pCurrentLoader = m_hPreloadQueue.remove(m_sCurrentLoaderKey);
    }
    try {
        m_pCurrentLoader->parseLine();
    } catch (...) {
        // A broken script is not resumed after its error: the next step would build on it.
        m_pCurrentLoader = nullptr;
        // The failed loader is already out of the queue, so the next call goes on with another
        // script.
        throw;
    }
    if (m_pCurrentLoader->isDone()) {
        m_hAnimations.set(m_sCurrentLoaderKey, m_pCurrentLoader->getAnimation());
        m_pCurrentLoader = nullptr;
    }
}

SmartPtr<Animation> GameApp::getAnimation(const char* pName) {
    ORV_TRACE("GameApp::getAnimation");
    return getAnimation(pName, nullptr, List<String>());
}

SmartPtr<Animation> GameApp::getAnimation(const char* pName, const char* pKey, const List<String>& lOptions) {
    ORV_TRACE("GameApp::getAnimation");
    ORV::setTraceArg(pName);
    String sKey = animationKey(pName, pKey, lOptions);
    if (m_hAnimations.hasKey(sKey)) {
        return m_hAnimations.get(sKey);
    }
    // The animation is half parsed in the background: the work done so far is kept and the rest is
    // finished now, in this call.
    if (ORV::notNULL(m_pCurrentLoader) && m_sCurrentLoaderKey == sKey) {
        SmartPtr<AnimationLoader> pLoader = m_pCurrentLoader;
        // Let go before the loop, so that if a step throws, updatePreloading does not resume the
        // broken script.
        m_pCurrentLoader = nullptr;
        while (!pLoader->isDone()) {
            pLoader->parseLine();
        }
        SmartPtr<Animation> pAnimation = pLoader->getAnimation();
        pAnimation->setName(sKey.c_str());
        m_hAnimations.set(sKey, pAnimation);
    } else {
        // Takes a waiting preload out of the queue, or the same script would be parsed a second
        // time in the background. For most requests nothing is waiting under this key.
        m_hPreloadQueue.remove(sKey);
        SmartPtr<AnimationLoader> pLoader(new AnimationLoader());
        pLoader->setParams(lOptions);
        SmartPtr<Animation> pAnimation = pLoader->load(pName);
        pAnimation->setName(sKey.c_str());
        m_hAnimations.set(sKey, pAnimation);
    }
    return m_hAnimations.get(sKey);
}

bool GameApp::hasAnimation(const char* pKey) {
    ORV_TRACE("GameApp::hasAnimation");
    // Expects the finished cache key: for an animation loaded with options, that is the joined
    // form such as "walk-red", not the script name.
    return m_hAnimations.hasKey(pKey);
}

void GameApp::removeAnimation(const char* pKey) {
    ORV_TRACE("GameApp::removeAnimation");
    m_hAnimations.remove(pKey);
}

void GameApp::purgeAllAnimations() {
    ORV_TRACE("GameApp::purgeAllAnimations");
    // By key: an animation finished in the background keeps its script name, not its key.
    List<String> lKeys = m_hAnimations.getKeys();
    for (int i = 0; i < lKeys.getLength(); ++i) {
        // A count of 3 or more means someone outside still holds the animation, and it stays
        // cached.
        SmartPtr<Animation> pAnimation = m_hAnimations.get(lKeys[i]);
        // The cache and this reference account for 2.
        if (pAnimation->getRefCount() <= 2) {
            m_hAnimations.remove(lKeys[i]);
        }
    }
}

List<String> GameApp::getAnimationNames() {
    ORV_TRACE("GameApp::getAnimationNames");
    return m_hAnimations.getKeys();
}

void GameApp::logCacheStats() {
    ORV_TRACE("GameApp::logCacheStats");
    log("========== Image cache stats ==========\n");
    List<String> lImages = getCachedImageNames();
    // Bytes are summed in 64 bits and divided only when printed, so the fractions are not lost:
    // two images of 1536 bytes show as 1 KB each but 3 KB in total.
    long long nTotal = 0;
    for (int i = 0; i < lImages.getLength(); ++i) {
        SmartPtr<Image> pImage = getImage(lImages[i].c_str());
        int nBytesPerPixel = 0;
        int nBytes = imageBytes(pImage, &nBytesPerPixel);
        nTotal += nBytes;
        // Two references are taken off the count, the cache's and pImage's own, so the figure
        // shows users elsewhere.
        log("%5d KB %30s  %3dx%3d  %2d BPP [%d refs]\n", nBytes / 1024, lImages[i].c_str(),
            pImage->getWidth(), pImage->getHeight(), nBytesPerPixel * 8, pImage->getRefCount() - 2);
    }
    log("Total size = %d KB\n", static_cast<int>(nTotal / 1024));
    log("\n\n");
    log("========== Animation cache stats ==========\n");
    List<String> lKeys = getAnimationNames();
    Hash<Image*, bool> hCounted(97);
    long long nAllTotal = 0;
    long long nUniqueTotal = 0;
    for (int i = 0; i < lKeys.getLength(); ++i) {
        // A cache key passed as a bare name, without key or options, comes out of animationKey
        // unchanged, so this finds the cached entry.
        SmartPtr<Animation> pAnimation = getAnimation(lKeys[i].c_str());
        List<SmartPtr<Image>> lFrames = pAnimation->getAllImages();
        long long nSum = 0;
        for (int j = 0; j < lFrames.getLength(); ++j) {
            int nBytes = imageBytes(lFrames[j], nullptr);
            nSum += nBytes;
            if (!hCounted.hasKey(lFrames[j].get())) {
                hCounted.set(lFrames[j].get(), true);
                nUniqueTotal += nBytes;
            }
        }
        nAllTotal += nSum;
        log("%5d KB %30s\n", static_cast<int>(nSum / 1024), lKeys[i].c_str());
        removeAnimation(lKeys[i].c_str());
    }
    log("Total size = %d KB (%d KB unique)\n", static_cast<int>(nAllTotal / 1024),
        static_cast<int>(nUniqueTotal / 1024));
    log("\n\n");
}

// ---- DisableImageCache ----

DisableImageCache::DisableImageCache() : m_bWasEnabled(true) {
    ORV_TRACE("DisableImageCache::DisableImageCache");
    GameApp* pApp = GameApp::get();
    if (pApp != nullptr) {
        // Keeping the earlier state lets guards nest: an inner one stores false and restores
        // false, and only the outer one turns the cache on again.
        m_bWasEnabled = pApp->setImageCacheEnabled(false);
    }
}

DisableImageCache::~DisableImageCache() {
    // Asked for again, not kept from the constructor, as the app may have gone in between.
    GameApp* pApp = GameApp::get();
    if (pApp != nullptr) {
        pApp->setImageCacheEnabled(m_bWasEnabled);
    }
}

// ---- Resource road for the audio drivers' loaders ----

String findResourcePath(const char* pName, const char** pSuffixes) {
    GameApp* pApp = GameApp::get();
    // Without an app the answer is an empty path, the same as for a resource that was not found,
    // so callers have one case to handle.
    return pApp != nullptr ? pApp->getResourcePath(pName, pSuffixes) : String();
}
