#include "support/sdl_image_app.h"

namespace qoxtest {

const PixelFormat kSdlOpaqueFormat(24, 0, 0x000000FFu, 0x0000FF00u, 0x00FF0000u);
const PixelFormat kSdlAlphaFormat(32, 0xFF000000u, 0x000000FFu, 0x0000FF00u, 0x00FF0000u);

namespace {

// Reaches GameApp's start-up step that connects the caches to their loaders.
struct CacheConnector : GameApp {
    static void connect(GameApp& app) { (app.*&CacheConnector::connectResourceCaches)(); }
};

} // namespace

SdlImageApp::SdlImageApp() {
    m_harness.video()->m_opaque = kSdlOpaqueFormat;
    m_harness.video()->m_alpha = kSdlAlphaFormat;
    delete m_harness.platform()->m_pFactory;
    m_harness.platform()->m_pFactory = &m_factory;
    CacheConnector::connect(m_harness.app());
}

SdlImageApp::~SdlImageApp() {
    // The application releases its cached images before the platform goes; the factory is ours.
    m_harness.platform()->m_pFactory = nullptr;
}

} // namespace qoxtest
