/*
 * Plays an Ogg file by pulling: update works out how far sound and picture must reach, and the
 * decoders use up queued packets until they get there or run dry. When they run dry, another block
 * of the file is split into pages and the loop goes round again. Sound leaves through a chunk
 * queue that the mixer callback empties on the audio thread, and the bytes that callback is asked
 * for form the clock the picture follows. A due picture is converted from YUV into the frame
 * buffer and published. Flags and header counts record what open has set up, and the destructor
 * goes by them.
 */
#include "fenlow/sdl/sdl_theora.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/platform/mutex.h"
#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/str.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using ORV::SmartPtr;
using ORV::String;

namespace {

// The colour tables: for each byte value b and x = b - 128, x times the constant in single
// precision, truncated toward zero. R = Y + redFromV[V], G = Y + greenFromU[U] + greenFromV[V],
// B = Y + blueFromU[U].
struct YuvTables {
    // Truncation makes the tables lean toward zero at both ends: byte 255 gives x = 127 and
    // 173.99, stored as 173, while byte 0 gives x = -128 and -175.36, stored as -175.
    YuvTables() {
        for (int b = 0; b < 256; ++b) {
            const float fX = static_cast<float>(b - 128);
            redFromV[b] = static_cast<int>(fX * 1.37f);
            greenFromU[b] = static_cast<int>(fX * -0.336f);
            greenFromV[b] = static_cast<int>(fX * -0.698f);
            blueFromU[b] = static_cast<int>(fX * 1.732f);
        }
    }
    int redFromV[256];
    int greenFromU[256];
    int greenFromV[256];
    int blueFromU[256];
};

// Points at a static object inside the constructor, so it stays valid after that player is gone.
// The conversion methods dereference it unchecked, relying on a constructor having run.
const YuvTables* s_pYuvTables = nullptr; // built by the first player

// The table sums leave the byte range at both ends: Y = 255 with V = 255 gives a red of 428, and Y
// = 0 with V = 0 gives -175. Unclamped, the excess bits would spill into the neighbouring channels
// of the packed pixel.
inline int clampByte(int n) {
    return n < 0 ? 0 : (n > 255 ? 255 : n);
}

// One pixel as R | G << 8 | B << 16 | 0xFF << 24 (Y used unchanged).
inline uint32_t yuvPixel(const YuvTables& t, int nY, int nU, int nV) {
    // For Y = 100, U = 128, V = 255: red is 100 + 173 = 273, clamped to 255, green is 100 + 0 - 88
    // = 12 and blue is 100, which packs to 0xFF640CFF.
    const int nR = clampByte(nY + t.redFromV[nV]);
    const int nG = clampByte(nY + t.greenFromU[nU] + t.greenFromV[nV]);
    const int nB = clampByte(nY + t.blueFromU[nU]);
    return static_cast<uint32_t>(nR) | (static_cast<uint32_t>(nG) << 8) | (static_cast<uint32_t>(nB) << 16) |
           0xFF000000u;
}

const int kReadSize = 4096;     // bytes handed to the Ogg sync layer per read
// Sound is decoded during update, so this lead has to bridge the time between two updates; a
// longer pause empties the queue and the callback underruns. At 44100 Hz, stereo, 16 bits, it
// amounts to 44100 bytes.
const float kAudioLead = 0.25f; // seconds of sound kept queued ahead of the mixer

} // namespace

// A count of zero or less still allocates one byte but leaves nothing to play, so mix discards
// such a chunk at once.
SDLTHAudio::SDLTHAudio(int nBytes)
    : m_pRead(nullptr), m_pBuffer(static_cast<unsigned char*>(std::calloc(nBytes > 0 ? nBytes : 1, 1))),
      m_nBytesLeft(nBytes > 0 ? nBytes : 0) {
    // Assigned here and not in the initialiser list because m_pRead is declared before m_pBuffer
    // and would be initialised first, from a pointer not yet set.
    m_pRead = m_pBuffer;
}

// m_pRead points into the same block, so there is one allocation to free however far playback got.
SDLTHAudio::~SDLTHAudio() {
    std::free(m_pBuffer);
}

// The pointer must be the SDLTheoraVideo pointer that open registered; a pointer to the base class
// passed through void* would not be converted back correctly.
void theoraMixCallback(void* pPlayer, unsigned char* pOutput, int nLength) {
    static_cast<SDLTheoraVideo*>(pPlayer)->mix(pOutput, nLength);
}

SDLTheoraVideo::SDLTheoraVideo()
    : m_fPlaybackTime(0.0f), m_bFinished(false), m_nWidth(0), m_nHeight(0), m_bClosing(false),
      m_bOpened(false), m_bReady(false), m_fVideoTime(0.0), m_bFrameReady(false), m_fAudioBuffered(0.0f),
      m_fMixerTime(0.0f), m_nMixerBytesPerSec(0), m_nStreamBytesPerSec(0), m_bExclusiveAudio(false),
      m_nVolume(SDL_MIX_MAXVOLUME), m_bAudioOut(false), m_bConvertAudio(false), m_fResampleStep(1.0f),
      m_fResamplePos(0.0), m_nStreamChannels(0), m_nMixerChannels(0), m_nChromaRowDivisor(2),
      m_bFullWidthChroma(false), m_bOggInit(false), m_bTheoraDecoderInit(false), m_bVorbisDecoderInit(false),
      m_nTheoraHeaders(0), m_nVorbisHeaders(0), m_nPostProcLevel(0), m_nPostProcMax(0), m_nPostProcChange(0) {
    ORV_TRACE("SDLTheoraVideo::SDLTheoraVideo");
    // Later players find the pointer set and share the same tables.
    if (s_pYuvTables == nullptr) {
        static const YuvTables tables;
        s_pYuvTables = &tables;
    }
    // The library structs start zeroed, but teardown does not rely on that: it asks the flags and
    // header counts which of them were initialised.
    std::memset(&m_oggSync, 0, sizeof(m_oggSync));
    std::memset(&m_oggPage, 0, sizeof(m_oggPage));
    std::memset(&m_oggPacket, 0, sizeof(m_oggPacket));
    std::memset(&m_theoraStream, 0, sizeof(m_theoraStream));
    std::memset(&m_vorbisStream, 0, sizeof(m_vorbisStream));
    std::memset(&m_theoraInfo, 0, sizeof(m_theoraInfo));
    std::memset(&m_theoraComment, 0, sizeof(m_theoraComment));
    std::memset(&m_theoraState, 0, sizeof(m_theoraState));
    std::memset(&m_vorbisInfo, 0, sizeof(m_vorbisInfo));
    std::memset(&m_vorbisComment, 0, sizeof(m_vorbisComment));
    std::memset(&m_vorbisDsp, 0, sizeof(m_vorbisDsp));
    std::memset(&m_vorbisBlock, 0, sizeof(m_vorbisBlock));
    std::memset(&m_yuv, 0, sizeof(m_yuv));
    std::memset(m_pConvertBuffer, 0, sizeof(m_pConvertBuffer));
}

// The order matters: first the audio thread is cut off from this object, then the decoders go,
// then the infos they refer to, and finally the file.
SDLTheoraVideo::~SDLTheoraVideo() {
    if (!m_bOpened) {
        return;
    }
    // Set before waiting for the lock, so a callback in progress leaves its loop at the next chunk
    // and does not go on filling the whole request.
    m_bClosing = true;
    SDL_LockAudio();
    if (m_bAudioOut) {
        // Once this is done under the lock, no later callback can reach the player, and the queue
        // can be emptied.
        Mix_SetPostMix(nullptr, nullptr);
        m_bAudioOut = false;
    }
    while (!m_lAudioQueue.isEmpty()) {
        delete m_lAudioQueue.removeFirst();
    }
    SDL_UnlockAudio();

    // Only what was set up is torn down: a file that failed while opening may have no decoder.
    if (m_bVorbisDecoderInit) {
        // The block was created from the DSP state, so it is cleared first.
        vorbis_block_clear(&m_vorbisBlock);
        vorbis_dsp_clear(&m_vorbisDsp);
    }
    // A count above zero also means that the stream state owns buffers; open resets the count when
    // it drops the soundtrack itself.
    if (m_nVorbisHeaders > 0) {
        ogg_stream_clear(&m_vorbisStream);
    }
    if (m_nTheoraHeaders > 0) {
        ogg_stream_clear(&m_theoraStream);
    }
    if (m_bTheoraDecoderInit) {
        theora_clear(&m_theoraState);
    }
    // The decoder states keep pointers to their info structs, so the infos are cleared after the
    // decoders.
    if (m_bOggInit) {
        vorbis_comment_clear(&m_vorbisComment);
        vorbis_info_clear(&m_vorbisInfo);
        theora_comment_clear(&m_theoraComment);
        theora_info_clear(&m_theoraInfo);
        ogg_sync_clear(&m_oggSync);
    }
    m_pStream = nullptr;
    m_frame.release();
}

void SDLTheoraVideo::logLine(const char* pFormat, ...) {
    // No trace frame: the mixer callback writes through here on the audio thread.
    va_list args;
    va_start(args, pFormat);
    String sText = String::formatV(pFormat, args);
    va_end(args);
    // The text is formatted before the lock is taken, so the other thread waits for the write
    // alone. Passing it through "%s" keeps a percent sign in the text from being read as a format.
    g_logMutex.lock();
    GameApp::log("%s", sText.c_str());
    g_logMutex.unlock();
}

// 0.5 gives 64, and 0.999 gives 127 because 127.87 is truncated. The volume has no effect in
// exclusive mode, where mix copies the samples.
void SDLTheoraVideo::setVolume(float fVolume) {
    ORV_TRACE("SDLTheoraVideo::setVolume");
    m_nVolume = static_cast<int>(fVolume * SDL_MIX_MAXVOLUME);
}

// The sync layer lends a buffer, the file fills it, and ogg_sync_wrote reports how much of it
// counts. Pages must then be fetched with ogg_sync_pageout.
int SDLTheoraVideo::readData() {
    ORV_TRACE("SDLTheoraVideo::readData");
    char* pBuffer = ogg_sync_buffer(&m_oggSync, kReadSize);
    int nRead = m_pStream->read(kReadSize, pBuffer);
    // A read error is treated as the end of the file, so callers have one condition to test.
    if (nRead < 0) {
        nRead = 0;
    }
    ogg_sync_wrote(&m_oggSync, nRead);
    return nRead;
}

// The page is offered to both streams without looking at its serial number, because
// ogg_stream_pagein refuses a page that belongs to another stream. Pages of ignored streams drop
// out this way.
void SDLTheoraVideo::queuePage(ogg_page* pPage) {
    ORV_TRACE("SDLTheoraVideo::queuePage");
    if (m_nTheoraHeaders > 0) {
        ogg_stream_pagein(&m_theoraStream, pPage);
    }
    if (m_nVorbisHeaders > 0) {
        ogg_stream_pagein(&m_vorbisStream, pPage);
    }
}

// Works in two phases: the first identifies the streams from their opening pages, the second
// collects header packets until each stream found has three. A file with neither stream passes
// with both counts at 0, and update then reports the end.
bool SDLTheoraVideo::readHeaders() {
    ORV_TRACE("SDLTheoraVideo::readHeaders");
    // The pages that begin streams come first; the first page of data ends them.
    bool bBeginsDone = false;
    while (!bBeginsDone) {
        if (readData() == 0) {
            break;
        }
        while (ogg_sync_pageout(&m_oggSync, &m_oggPage) > 0) {
            if (!ogg_page_bos(&m_oggPage)) {
                // This page has already left the sync layer and may hold header packets, so it
                // must be queued here or it would be lost. Pages behind it stay in the sync layer
                // for the second phase.
                queuePage(&m_oggPage);
                bBeginsDone = true;
                break;
            }
            ogg_stream_state test;
            // A throwaway stream state extracts the first packet, and the codec libraries then
            // decide by that packet what the stream is.
            ogg_stream_init(&test, ogg_page_serialno(&m_oggPage));
            ogg_stream_pagein(&test, &m_oggPage);
            const bool bPacket = ogg_stream_packetout(&test, &m_oggPacket) == 1;
            if (bPacket && m_nTheoraHeaders == 0 &&
                theora_decode_header(&m_theoraInfo, &m_theoraComment, &m_oggPacket) >= 0) {
                // The copy takes over the buffers of the probe state, so the probe must not be
                // cleared on this path.
                std::memcpy(&m_theoraStream, &test, sizeof(test));
                m_nTheoraHeaders = 1;
            } else if (bPacket && m_nVorbisHeaders == 0 &&
                       vorbis_synthesis_headerin(&m_vorbisInfo, &m_vorbisComment, &m_oggPacket) >= 0) {
                std::memcpy(&m_vorbisStream, &test, sizeof(test));
                m_nVorbisHeaders = 1;
            } else {
                // Neither codec claimed the packet, or a stream of that kind was already chosen;
                // the probe still owns its buffers and releases them.
                ogg_stream_clear(&test);
            }
        }
    }

    // The second and third header packets of each stream.
    while ((m_nTheoraHeaders > 0 && m_nTheoraHeaders < 3) || (m_nVorbisHeaders > 0 && m_nVorbisHeaders < 3)) {
        int nResult;
        // Stops at three so that the first data packet stays in the stream for the decoder. A
        // result of 0 means that another page is needed.
        while (m_nTheoraHeaders > 0 && m_nTheoraHeaders < 3 &&
               (nResult = ogg_stream_packetout(&m_theoraStream, &m_oggPacket)) != 0) {
            // A negative result is a gap in the stream. Later on a gap can be skipped, but a
            // decoder cannot start with a header missing.
            if (nResult < 0 || theora_decode_header(&m_theoraInfo, &m_theoraComment, &m_oggPacket) < 0) {
                std::fprintf(stderr, "Error parsing Theora stream headers; corrupt stream?\n");
                return false;
            }
            ++m_nTheoraHeaders;
        }
        while (m_nVorbisHeaders > 0 && m_nVorbisHeaders < 3 &&
               (nResult = ogg_stream_packetout(&m_vorbisStream, &m_oggPacket)) != 0) {
            if (nResult < 0 || vorbis_synthesis_headerin(&m_vorbisInfo, &m_vorbisComment, &m_oggPacket) < 0) {
                std::fprintf(stderr, "Error parsing Vorbis stream headers; corrupt stream?\n");
                return false;
            }
            ++m_nVorbisHeaders;
        }
        // Checked before more data is fetched; otherwise a file that ends right after its headers
        // would be reported as cut short.
        if (!((m_nTheoraHeaders > 0 && m_nTheoraHeaders < 3) ||
              (m_nVorbisHeaders > 0 && m_nVorbisHeaders < 3))) {
            break;
        }
        // Pages still in the sync layer are used up before the file is read again.
        if (ogg_sync_pageout(&m_oggSync, &m_oggPage) > 0) {
            queuePage(&m_oggPage);
        } else if (readData() == 0) {
            std::fprintf(stderr, "End of file while searching for codec headers.\n");
            return false;
        }
    }
    return true;
}

// A player opens one file in its life: after a failure past the file stream, m_bOpened stays set
// and a further call returns false. What was set up by then is left to the destructor, and
// m_bReady stays false, so update reports the end.
bool SDLTheoraVideo::open(const char* pPath) {
    ORV_TRACE("SDLTheoraVideo::open");
    if (m_bOpened || pPath == nullptr || !ORV::File::exists(pPath)) {
        return false;
    }
    ORV::setTraceArg(pPath);
    try {
        // If this throws, m_bOpened is still false, so another path can be tried on the same
        // player.
        m_pStream = new ORV::File(pPath, ORV::Stream::kModeRead);
    } catch (const ORV::Exception&) {
        return false; // exists but cannot be read
    }
    m_bOpened = true;

    ogg_sync_init(&m_oggSync);
    vorbis_info_init(&m_vorbisInfo);
    vorbis_comment_init(&m_vorbisComment);
    theora_comment_init(&m_theoraComment);
    theora_info_init(&m_theoraInfo);
    m_bOggInit = true;
    m_nTheoraHeaders = 0;
    m_nVorbisHeaders = 0;

    if (!readHeaders()) {
        return false;
    }

    if (m_nTheoraHeaders > 0) {
        if (theora_decode_init(&m_theoraState, &m_theoraInfo) != 0) {
            std::fprintf(stderr, "Error parsing Theora stream headers; corrupt stream?\n");
            return false;
        }
        m_bTheoraDecoderInit = true;
        // The layout decides how convertFrame finds the colour of a pixel: luma row 5 uses chroma
        // row 2 in 4:2:0 but chroma row 5 in 4:2:2 and 4:4:4.
        switch (m_theoraInfo.pixelformat) {
        case OC_PF_422:
            m_nChromaRowDivisor = 1;
            m_bFullWidthChroma = false;
            break;
        case OC_PF_444:
            m_nChromaRowDivisor = 1;
            m_bFullWidthChroma = true;
            break;
        default: // 4:2:0 (the reserved layout never gets past the header parser)
            m_nChromaRowDivisor = 2;
            m_bFullWidthChroma = false;
            break;
        }
        // Playback begins at the highest quality the decoder offers; decodeVideo lowers the level
        // when it falls behind, and nothing raises it again.
        theora_control(&m_theoraState, TH_DECCTL_GET_PPLEVEL_MAX, &m_nPostProcMax, sizeof(m_nPostProcMax));
        m_nPostProcLevel = m_nPostProcMax;
        theora_control(&m_theoraState, TH_DECCTL_SET_PPLEVEL, &m_nPostProcLevel, sizeof(m_nPostProcLevel));
        m_nPostProcChange = 0;
    } else {
        theora_info_clear(&m_theoraInfo);
        theora_comment_clear(&m_theoraComment);
    }

    if (m_nVorbisHeaders > 0) {
        vorbis_synthesis_init(&m_vorbisDsp, &m_vorbisInfo);
        vorbis_block_init(&m_vorbisDsp, &m_vorbisBlock);
        m_bVorbisDecoderInit = true;
    } else {
        vorbis_info_clear(&m_vorbisInfo);
        vorbis_comment_clear(&m_vorbisComment);
    }

    if (m_nTheoraHeaders > 0) {
        // The frame size is the visible picture. The coded size is a multiple of 16 and can be
        // larger: 1080 visible rows are stored as 1088.
        m_nWidth = static_cast<int>(m_theoraInfo.frame_width);
        m_nHeight = static_cast<int>(m_theoraInfo.frame_height);
    }
    // The masks describe the byte order that yuvPixel produces and must change together with it.
    // Without a video stream both sizes are still 0 here.
    m_frame.setFormat(m_nWidth, m_nHeight, 0xFFu, 0xFF00u, 0xFF0000u, 0xFF000000u);
    m_fAudioBuffered = 0.0f;
    m_fMixerTime = 0.0f;

    if (m_nVorbisHeaders > 0) {
        int nFrequency = 0;
        Uint16 nFormat = 0;
        int nChannels = 0;
        // mix writes 16-bit little-endian samples, so an output in another format counts as having
        // no mixer.
        const bool bMixer = Mix_QuerySpec(&nFrequency, &nFormat, &nChannels) != 0 && nFrequency > 0 &&
                            nChannels > 0 && nFormat == AUDIO_S16LSB;
        if (!bMixer) {
            // Nothing would consume the sound, so nothing would move the mixer's clock: the
            // soundtrack is dropped and the video follows its own playback time.
            logLine("TH: No mixer to play the sound on, video follows its own clock\n");
            // Resetting the flag and the count keeps the destructor from clearing these states a
            // second time; the info and comment are left for it.
            vorbis_block_clear(&m_vorbisBlock);
            vorbis_dsp_clear(&m_vorbisDsp);
            m_bVorbisDecoderInit = false;
            ogg_stream_clear(&m_vorbisStream);
            m_nVorbisHeaders = 0;
        } else {
            // The callback may run as soon as it is registered, so the values it reads are set
            // first.
            m_nStreamChannels = m_vorbisInfo.channels;
            m_nMixerChannels = nChannels;
            // 44100 Hz in stereo gives 176400 bytes per second.
            m_nMixerBytesPerSec = nFrequency * nChannels * 2;
            m_nStreamBytesPerSec = static_cast<int>(m_vorbisInfo.rate) * m_vorbisInfo.channels * 2;
            m_fResampleStep = 1.0f;
            m_fResamplePos = 0.0;
            if (m_vorbisInfo.rate == nFrequency && nFormat == AUDIO_S16LSB &&
                m_vorbisInfo.channels == nChannels) {
                m_bConvertAudio = false;
                logLine("TH: Not converting audio\n");
            } else {
                m_bConvertAudio = true;
                // A 22050 Hz stream on a 44100 Hz mixer gives 0.5, so each source frame is played
                // twice.
                m_fResampleStep = static_cast<float>(m_vorbisInfo.rate) / static_cast<float>(nFrequency);
                logLine("TH: Converting audio from %d, %d, %d to %d, %d, %d\n", AUDIO_S16LSB,
                        m_vorbisInfo.channels, static_cast<int>(m_vorbisInfo.rate), nFormat, nFrequency,
                        nChannels);
                logLine("TH: Resample rate = %lf\n", static_cast<double>(m_fResampleStep));
            }
            m_bAudioOut = true;
            // The mixer clock starts running here, not at the first update, because mix counts
            // requests even while the queue is empty.
            Mix_SetPostMix(theoraMixCallback, this);
        }
    }
    m_bReady = true;
    return true;
}

// m_fAudioBuffered is the total since opening and does not shrink as sound is played, so it
// compares directly with a target on the mixer's clock. The method returns early when packets run
// out, and update then reads more of the file.
void SDLTheoraVideo::decodeAudio(float fTarget) {
    ORV_TRACE("SDLTheoraVideo::decodeAudio");
    while (fTarget > m_fAudioBuffered) {
        logLine("TH: Audio buff %.3lf, target %.3lf\n", static_cast<double>(m_fAudioBuffered),
                static_cast<double>(fTarget));
        float** ppPcm = nullptr;
        // Samples already decoded are taken first; a packet is fed in when there are none. One
        // packet may yield no samples, hence the return to the top of the loop.
        const int nSamples = vorbis_synthesis_pcmout(&m_vorbisDsp, &ppPcm);
        if (nSamples <= 0) {
            const int nResult = ogg_stream_packetout(&m_vorbisStream, &m_oggPacket);
            if (nResult == 0) {
                return;
            }
            // A gap or a packet that fails to decode is skipped, and the next one is tried.
            if (nResult > 0 && vorbis_synthesis(&m_vorbisBlock, &m_oggPacket) == 0) {
                vorbis_synthesis_blockin(&m_vorbisDsp, &m_vorbisBlock);
            }
            continue;
        }
        const int nChannels = m_vorbisInfo.channels;
        SDLTHAudio* pChunk = new SDLTHAudio(nSamples * nChannels * 2);
        int16_t* pOut = reinterpret_cast<int16_t*>(pChunk->m_pBuffer);
        for (int i = 0; i < nSamples; ++i) {
            for (int c = 0; c < nChannels; ++c) {
                // Decoded samples can exceed 1.0: 1.2 scales to 39320.4 and is held at 32767.
                // Without the limit the value would not fit in 16 bits.
                double fValue = static_cast<double>(ppPcm[c][i]) * 32767.0;
                fValue = fValue < -32768.0 ? -32768.0 : (fValue > 32767.0 ? 32767.0 : fValue);
                *pOut++ = static_cast<int16_t>(fValue);
            }
        }
        // Tells libvorbis that the samples were taken; otherwise the next pass would receive the
        // same ones again.
        vorbis_synthesis_read(&m_vorbisDsp, nSamples);
        // Read before the chunk is queued, because the callback may play and delete it as soon as
        // the lock is released.
        const int nBytes = pChunk->m_nBytesLeft;
        // The lock covers the append alone, so decoding does not hold up the audio thread.
        SDL_LockAudio();
        m_lAudioQueue.append(pChunk);
        SDL_UnlockAudio();
        // 1024 stereo frames at 44100 Hz are 4096 bytes, or about 0.023 seconds.
        m_fAudioBuffered += static_cast<float>(nBytes) / static_cast<float>(m_nStreamBytesPerSec);
    }
}

// If the last decoded frame already lies at or past the target, the loop does not run and no new
// frame becomes ready. Otherwise, with target 0.10 and frames at 0.04, 0.08 and 0.12, the first
// two are dropped and the third is kept.
void SDLTheoraVideo::decodeVideo(double fTarget) {
    ORV_TRACE("SDLTheoraVideo::decodeVideo");
    while (fTarget > m_fVideoTime) {
        logLine("TH: Video dec %.3lf, target %.3lf\n", m_fVideoTime, fTarget);
        m_bFrameReady = false;
        const int nResult = ogg_stream_packetout(&m_theoraStream, &m_oggPacket);
        if (nResult == 0) {
            return;
        }
        if (nResult < 0) {
            continue; // a gap in the stream: the next packet follows
        }
        // A change requested by a dropped frame takes effect before the next packet is decoded.
        // Two drops in a row take the level from 5 to 3.
        if (m_nPostProcChange != 0) {
            m_nPostProcLevel += m_nPostProcChange;
            theora_control(&m_theoraState, TH_DECCTL_SET_PPLEVEL, &m_nPostProcLevel,
                           sizeof(m_nPostProcLevel));
            m_nPostProcChange = 0;
        }
        // Packets that do not end a page carry -1, and the decoder counts on by itself; a real
        // position brings its count back in line.
        if (m_oggPacket.granulepos >= 0) {
            theora_control(&m_theoraState, TH_DECCTL_SET_GRANPOS, &m_oggPacket.granulepos,
                           sizeof(m_oggPacket.granulepos));
        }
        if (theora_decode_packetin(&m_theoraState, &m_oggPacket) < 0) {
            continue;
        }
        m_fVideoTime = theora_granule_time(&m_theoraState, m_theoraState.granulepos);
        // Earlier frames had to be decoded too, since later ones build on them; dropping them
        // saves just the conversion.
        if (m_fVideoTime >= fTarget) {
            m_bFrameReady = true;
            return;
        }
        // Behind: this frame is dropped, and decoding gets cheaper by one step.
        if (m_nPostProcLevel > 0) {
            m_nPostProcChange = -1;
        }
    }
}

// The targets are fixed once per call, although the callback may move the clock meanwhile. With
// the mixer at 2.0 seconds, video is decoded to 2.0 and sound to 2.25.
SmartPtr<Image> SDLTheoraVideo::update(float fSeconds) {
    ORV_TRACE("SDLTheoraVideo::update");
    if (!m_bReady) {
        m_bFinished = true;
        return nullptr;
    }
    m_fPlaybackTime += fSeconds;
    const float fMixerTime = getMixerTime();
    const float fAudioTarget = fMixerTime + kAudioLead;
    const double fVideoTarget = m_bAudioOut ? fMixerTime : m_fPlaybackTime;
    m_bFinished = false;

    logLine("TH: -------------------------------------------------------\n");
    logLine("TH: Up %.3lf (PB %.3lf, mixer %.3lf, diff %.3lf)\n", static_cast<double>(fSeconds),
            static_cast<double>(m_fPlaybackTime), static_cast<double>(fMixerTime),
            static_cast<double>(m_fPlaybackTime - fMixerTime));

    if (m_nTheoraHeaders == 0 && !m_bAudioOut) {
        // Nothing in the file can be played: it ends at once.
        logLine("TH: End of stream\n");
        m_bFinished = true;
        return nullptr;
    }
    for (;;) {
        if (m_bAudioOut) {
            decodeAudio(fAudioTarget);
        }
        logLine("TH: Audio buffered up to %.3lf\n", static_cast<double>(m_fAudioBuffered));
        if (m_nTheoraHeaders > 0) {
            decodeVideo(fVideoTarget);
        }
        logLine("TH: Video decoded up to %.3lf [Ready = %d]\n", m_fVideoTime, m_bFrameReady ? 1 : 0);

        // Both decoders stop below their target when packets run out, so being short here means
        // that the stream needs more pages.
        const bool bVideoShort = m_nTheoraHeaders > 0 && fVideoTarget > m_fVideoTime;
        const bool bAudioShort = m_bAudioOut && fAudioTarget > m_fAudioBuffered;
        if (!bVideoShort && !bAudioShort) {
            logLine("TH: Enough data, breaking loop\n");
            break;
        }

        const int nRead = readData();
        int nPages = 0;
        while (ogg_sync_pageout(&m_oggSync, &m_oggPage) > 0) {
            queuePage(&m_oggPage);
            ++nPages;
        }
        // When nothing was read but pages still came out of the sync layer, the loop goes round
        // once more to decode them.
        if (nRead == 0 && nPages == 0) {
            // Nothing more can arrive in this pass. The stream has ended when no stream can
            // reach its target any more; a file cut short without end-of-stream pages ends
            // here as well. Otherwise a stream that ended early (a soundtrack shorter than the
            // video) must not hold up the other: what is decoded is shown.
            const bool bVideoEnded = m_nTheoraHeaders == 0 || bVideoShort;
            const bool bAudioEnded = !m_bAudioOut || bAudioShort;
            // With sound ending at 10 seconds and video at 12, a mixer time of 11 leaves audio
            // short but video not, so playback continues.
            if (bVideoEnded && bAudioEnded) {
                logLine("TH: End of stream\n");
                m_bFinished = true;
            }
            break;
        }
    }

    if (!m_bFrameReady) {
        return nullptr;
    }
    logLine("TH: Showing video frame %.3lf, pb = %.3lf, mixer = %.3lf\n", m_fVideoTime, fVideoTarget,
            static_cast<double>(fMixerTime));
    // m_yuv receives pointers into the decoder's own memory, so the picture is converted before
    // another packet is decoded.
    theora_decode_YUVout(&m_theoraState, &m_yuv);
    convertPicture();
    // While the clock has not passed this frame, decodeVideo skips its loop and leaves the flag
    // alone, so without this reset the same frame would be returned again.
    m_bFrameReady = false;
    return m_frame.publish();
}

void SDLTheoraVideo::convertPicture() {
    ORV_TRACE("SDLTheoraVideo::convertPicture");
    if (m_frame.getPixels() == nullptr) {
        return;
    }
    const int nOffsetX = static_cast<int>(m_theoraInfo.offset_x);
    const int nOffsetY = static_cast<int>(m_theoraInfo.offset_y);
    // The fast path needs even offsets, because with an odd one a 2 x 2 block of the picture would
    // straddle two chroma samples.
    if (m_nChromaRowDivisor == 2 && !m_bFullWidthChroma && nOffsetX % 2 == 0 && nOffsetY % 2 == 0) {
        convert420(m_yuv, nOffsetX, nOffsetY);
        // An odd last column or row has no 2 x 2 block of its own.
        const int nEvenW = m_nWidth & ~1;
        const int nEvenH = m_nHeight & ~1;
        // For 321 x 241, convert420 covers 320 x 240, this call does column 320 over the full
        // height, and the next does row 240 up to column 319, so the corner is converted once.
        if (nEvenW < m_nWidth) {
            convertFrame(m_yuv, nOffsetX, nOffsetY, nEvenW, 0, m_nWidth, m_nHeight);
        }
        if (nEvenH < m_nHeight) {
            convertFrame(m_yuv, nOffsetX, nOffsetY, 0, nEvenH, nEvenW, m_nHeight);
        }
    } else {
        convertFrame(m_yuv, nOffsetX, nOffsetY, 0, 0, m_nWidth, m_nHeight);
    }
}

void SDLTheoraVideo::convert420(const yuv_buffer& yuv, int nOffsetX, int nOffsetY) {
    ORV_TRACE("SDLTheoraVideo::convert420");
    const YuvTables& t = *s_pYuvTables;
    uint32_t* pPixels = m_frame.getPixels();
    const int nW = m_nWidth;
    for (int r = 0; r < m_nHeight / 2; ++r) {
        const unsigned char* pY0 = yuv.y + static_cast<ptrdiff_t>(nOffsetY + 2 * r) * yuv.y_stride + nOffsetX;
        const unsigned char* pY1 = pY0 + yuv.y_stride;
        // With a vertical offset of 16 and r = 3, the two luma rows are 22 and 23, and both share
        // chroma row 11.
        const ptrdiff_t nChromaRow = static_cast<ptrdiff_t>(nOffsetY / 2 + r) * yuv.uv_stride + nOffsetX / 2;
        const unsigned char* pU = yuv.u + nChromaRow;
        const unsigned char* pV = yuv.v + nChromaRow;
        // Output rows are m_nWidth pixels apart even when the width is odd and the last column is
        // left to convertFrame.
        uint32_t* pOut0 = pPixels + static_cast<ptrdiff_t>(2 * r) * nW;
        uint32_t* pOut1 = pOut0 + nW;
        for (int c = 0; c < nW / 2; ++c) {
            const int nU = pU[c];
            const int nV = pV[c];
            pOut0[2 * c] = yuvPixel(t, pY0[2 * c], nU, nV);
            pOut0[2 * c + 1] = yuvPixel(t, pY0[2 * c + 1], nU, nV);
            pOut1[2 * c] = yuvPixel(t, pY1[2 * c], nU, nV);
            pOut1[2 * c + 1] = yuvPixel(t, pY1[2 * c + 1], nU, nV);
        }
    }
}

// The end column and row are exclusive, and an empty rectangle writes nothing.
void SDLTheoraVideo::convertFrame(const yuv_buffer& yuv, int nOffsetX, int nOffsetY, int nX0, int nY0,
                                  int nX1, int nY1) {
    ORV_TRACE("SDLTheoraVideo::convertFrame");
    const YuvTables& t = *s_pYuvTables;
    uint32_t* pPixels = m_frame.getPixels();
    for (int i = nY0; i < nY1; ++i) {
        const int nRow = nOffsetY + i;
        const unsigned char* pY = yuv.y + static_cast<ptrdiff_t>(nRow) * yuv.y_stride;
        // The division uses the row in the coded frame, offset included, so odd offsets find their
        // chroma as well: offset 1 and picture row 2 give luma row 3 and, in 4:2:0, chroma row 1.
        const ptrdiff_t nChromaRow = static_cast<ptrdiff_t>(nRow / m_nChromaRowDivisor) * yuv.uv_stride;
        const unsigned char* pU = yuv.u + nChromaRow;
        const unsigned char* pV = yuv.v + nChromaRow;
        uint32_t* pOut = pPixels + static_cast<ptrdiff_t>(i) * m_nWidth;
        for (int j = nX0; j < nX1; ++j) {
            const int nCol = nOffsetX + j;
            const int nChromaCol = m_bFullWidthChroma ? nCol : nCol / 2;
            pOut[j] = yuvPixel(t, pY[nCol], pU[nChromaCol], pV[nChromaCol]);
        }
    }
}

void SDLTheoraVideo::mix(unsigned char* pOutput, int nLength) {
    // The callback's body: no trace frame (audio thread), no exceptions.
    if (m_nMixerBytesPerSec > 0) {
        m_fMixerTime.store(m_fMixerTime.load(std::memory_order_relaxed) +
                               static_cast<float>(nLength) / static_cast<float>(m_nMixerBytesPerSec),
                           std::memory_order_relaxed);
    }
    logLine("Mix: Requested %d bytes\n", nLength);
    while (nLength > 0 && !m_bClosing) {
        if (m_lAudioQueue.isEmpty()) {
            logLine("Mix: underrun - need %d more bytes\n", nLength);
            return;
        }
        SDLTHAudio* pChunk = m_lAudioQueue.getFirst();
        const unsigned char* pData;
        int nBytes;
        // Matching sound is played straight from the chunk's memory, without a pass through the
        // conversion buffer.
        if (!m_bConvertAudio) {
            nBytes = std::min(nLength, pChunk->m_nBytesLeft);
            pData = pChunk->m_pRead;
            pChunk->m_pRead += nBytes;
            pChunk->m_nBytesLeft -= nBytes;
        } else {
            nBytes = convertChunk(pChunk, nLength);
            pData = m_pConvertBuffer;
        }
        if (nBytes > 0) {
            if (m_bExclusiveAudio) {
                std::memcpy(pOutput, pData, static_cast<size_t>(nBytes));
            } else {
                SDL_MixAudio(pOutput, pData, static_cast<Uint32>(nBytes), m_nVolume);
            }
            pOutput += nBytes;
            nLength -= nBytes;
        }
        // The chunk is deleted after its bytes were mixed, because pData may point into it. A
        // chunk that yielded nothing but is used up is removed here too, and the loop goes on to
        // the next.
        if (pChunk->m_nBytesLeft <= 0) {
            delete m_lAudioQueue.removeFirst();
        } else if (nBytes == 0) {
            return; // less than one output frame was wanted
        }
    }
}

// Resamples by picking the source frame at the truncated position, without interpolation: a step
// of 0.5 visits 0, 0.5, 1 and 1.5 and so plays frames 0, 0, 1 and 1.
int SDLTheoraVideo::convertChunk(SDLTHAudio* pChunk, int nWanted) {
    const int nSourceFrameBytes = m_nStreamChannels * 2;
    const int nOutFrameBytes = m_nMixerChannels * 2;
    int nLimit = std::min(nWanted, static_cast<int>(kConvertBufferSize));
    // Cut to whole output frames so that channels stay aligned: with six channels a frame is 12
    // bytes, and 32768 becomes 32760.
    nLimit -= nLimit % nOutFrameBytes;
    const int nFramesLeft = pChunk->m_nBytesLeft / nSourceFrameBytes;
    const int16_t* pSource = reinterpret_cast<const int16_t*>(pChunk->m_pRead);
    int16_t* pOut = reinterpret_cast<int16_t*>(m_pConvertBuffer);
    int nProduced = 0;
    // The position steps over whole source frames, all channels together; its fraction carries
    // over to the next piece so the rate stays exact across chunks.
    double fPos = m_fResamplePos;
    while (nProduced + nOutFrameBytes <= nLimit && static_cast<int>(fPos) < nFramesLeft) {
        const int16_t* pFrame = pSource + static_cast<ptrdiff_t>(fPos) * m_nStreamChannels;
        for (int c = 0; c < m_nMixerChannels; ++c) {
            int nValue;
            // A mono stream feeds every output channel, and a mono mixer gets the average of the
            // stream's channels. Otherwise channels map by index: surplus output channels repeat
            // the last stream channel, and surplus stream channels are not heard.
            if (m_nStreamChannels == 1) {
                nValue = pFrame[0];
            } else if (m_nMixerChannels == 1) {
                int nSum = 0;
                for (int s = 0; s < m_nStreamChannels; ++s) {
                    nSum += pFrame[s];
                }
                nValue = nSum / m_nStreamChannels;
            } else {
                nValue = pFrame[std::min(c, m_nStreamChannels - 1)];
            }
            *pOut++ = static_cast<int16_t>(nValue);
        }
        nProduced += nOutFrameBytes;
        fPos += m_fResampleStep;
    }
    // The position can step past the chunk's end. With step 2 and 5 frames it visits 0, 2 and 4
    // and stops at 6; 5 frames are used and 1.0 is carried, so the next chunk starts at its frame
    // 1.
    const int nUsed = std::min(static_cast<int>(fPos), nFramesLeft);
    m_fResamplePos = fPos - nUsed;
    pChunk->m_pRead += nUsed * nSourceFrameBytes;
    pChunk->m_nBytesLeft -= nUsed * nSourceFrameBytes;
    if (nUsed == nFramesLeft) {
        pChunk->m_nBytesLeft = 0; // a stray partial frame cannot be played
    }
    logLine("Mix: Consumed %d bytes, filled %d bytes\n", nUsed * nSourceFrameBytes, nProduced);
    return nProduced;
}
