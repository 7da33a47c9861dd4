// SDLTheoraVideo: the SDL platform's video player (IVideoSpriteImpl) for Ogg files with a
// Theora video stream and an optional Vorbis soundtrack, decoded with libogg, libtheora's
// first-generation interface and libvorbis.
//
// The soundtrack is decoded into a queue of PCM chunks that an SDL_mixer post-mix callback
// (theoraMixCallback, on SDL's audio thread) mixes into, or copies over, the mixer's output,
// converted to the mixer's rate and channel count when they differ. Video keeps in step with
// the audio the mixer has consumed; a video without sound, or played while no mixer runs,
// follows its own playback clock.
//
// Frames are converted to 32-bit pixels (bytes R, G, B, 255) through fixed YUV tables, without
// range expansion, and published through one image that owns its pixels: each new frame
// overwrites it in place, and it stays valid after the player is gone.
//
// Owns the file stream, the codec states, the queued audio and the frame buffer. Made by
// IPlatform::createVideoPlayer and owned by the caller. The main thread calls everything; the
// audio queue is shared with the callback under SDL's audio lock, and the log lines of both
// threads go through g_logMutex.
#pragma once

#include "fenlow/graphics/frameimage.h"
#include "fenlow/platform/videospriteimpl.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/stream.h"

#include <atomic>
#include <cstdint>
#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

// One queued chunk of decoded sound: whole frames of 16-bit signed samples, interleaved by
// channel. Owns its samples.
struct SDLTHAudio {
    // nBytes of samples, zeroed.
    explicit SDLTHAudio(int nBytes);
    ~SDLTHAudio();
    SDLTHAudio(const SDLTHAudio&) = delete;
    SDLTHAudio& operator=(const SDLTHAudio&) = delete;

    unsigned char* m_pRead;   // next byte to play
    unsigned char* m_pBuffer; // the chunk's own samples
    int m_nBytesLeft;         // bytes from m_pRead to the chunk's end
};

// The post-mix callback registered with SDL_mixer (pPlayer is the SDLTheoraVideo). Runs on
// SDL's audio thread with SDL's audio lock held; the queued sound goes into nLength bytes of
// pOutput, and whatever the queue cannot supply keeps what the mixer produced.
void theoraMixCallback(void* pPlayer, unsigned char* pOutput, int nLength);

class SDLTheoraVideo : public IVideoSpriteImpl {
public:
    // Bytes of the buffer that converted sound passes through; longer requests are served in
    // pieces.
    static const int kConvertBufferSize = 32768;

    // Builds the process-wide YUV tables on first use; nothing is open.
    SDLTheoraVideo();
    // Unregisters the callback and frees the queue under the audio lock, then the codec states
    // that were set up, the file and the frame buffer.
    ~SDLTheoraVideo() override;
    SDLTheoraVideo(const SDLTheoraVideo&) = delete;
    SDLTheoraVideo& operator=(const SDLTheoraVideo&) = delete;

    // Reads the headers of the first Theora and the first Vorbis stream (others are ignored)
    // and starts the decoders. False for a missing or unreadable file and for broken headers
    // (after a line on standard error); nothing is thrown. With sound and a running mixer
    // (16-bit signed little-endian output) the callback is registered; without a mixer the
    // soundtrack is skipped and the video follows its own clock.
    bool open(const char* pPath) override;
    // Adds fSeconds to the playback time and decodes until a frame is due at the target time
    // (the mixer's consumed time with sound, else the playback time) and a quarter second of
    // sound is queued ahead of the mixer. Frames decoded behind the target are dropped, each
    // lowering the post-processing level by one. Returns the image of the due frame, else null;
    // sets finished when the stream (or, for a file cut short, the file) has ended. A player
    // that is not open returns null and reports finished.
    ORV::SmartPtr<Image> update(float fSeconds) override;
    bool isFinished() override { return m_bFinished; }
    int getWidth() override { return m_nWidth; }
    int getHeight() override { return m_nHeight; }
    // Mixing volume v x 128, truncated (128 is SDL's full volume); 128 until set.
    void setVolume(float fVolume) override;
    // False until set.
    void setExclusiveAudio(bool bExclusive) override { m_bExclusiveAudio = bExclusive; }
    bool isExclusiveAudio() override { return m_bExclusiveAudio; }

    // ---- State for diagnostics and tests ----

    // Presentation time of the last decoded frame (libtheora's granule time).
    double getVideoTime() const { return m_fVideoTime; }
    float getPlaybackTime() const { return m_fPlaybackTime; }
    // Seconds of sound the callback was asked for.
    float getMixerTime() const { return m_fMixerTime.load(std::memory_order_relaxed); }
    // Seconds of sound decoded and queued.
    float getAudioBuffered() const { return m_fAudioBuffered; }
    int getPostProcessingLevel() const { return m_nPostProcLevel; }
    int getMaxPostProcessingLevel() const { return m_nPostProcMax; }
    bool hasVideoStream() const { return m_nTheoraHeaders > 0; }
    bool hasAudioStream() const { return m_nVorbisHeaders > 0; }
    // The soundtrack goes to the mixer through the callback.
    bool isAudioOut() const { return m_bAudioOut; }
    bool isConvertingAudio() const { return m_bConvertAudio; }
    // Source frames per output frame.
    float getResampleStep() const { return m_fResampleStep; }
    int getVolume() const { return m_nVolume; }

private:
    friend void theoraMixCallback(void* pPlayer, unsigned char* pOutput, int nLength);

    // Feeds up to 4096 bytes of the file to the Ogg sync layer; the count read (0 at the end).
    int readData();
    // Hands the page to the stream state of its stream (each state takes only its own pages).
    void queuePage(ogg_page* pPage);
    // The header phases of open; false after the standard-error line.
    bool readHeaders();
    // Decodes sound into the queue while less than fTarget seconds are queued.
    void decodeAudio(float fTarget);
    // Decodes video packets until a frame at or past fTarget is ready or no packet is left.
    void decodeVideo(double fTarget);
    // The decoded frame into the frame buffer.
    void convertPicture();
    // 4:2:0 with an even picture offset, in 2 x 2 blocks.
    void convert420(const yuv_buffer& yuv, int nOffsetX, int nOffsetY);
    // Any layout, pixel by pixel over the rectangle (nX0, nY0)-(nX1, nY1) of the picture.
    void convertFrame(const yuv_buffer& yuv, int nOffsetX, int nOffsetY, int nX0, int nY0, int nX1, int nY1);
    // The mixer's side of the queue (callback body, audio lock held).
    void mix(unsigned char* pOutput, int nLength);
    // The next output bytes from the chunk's current position, converted into the conversion
    // buffer: at most nWanted bytes (whole output frames); advances the chunk past the source
    // frames used. Returns the bytes produced.
    int convertChunk(SDLTHAudio* pChunk, int nWanted);
    // printf-style line to the log under g_logMutex.
    static void logLine(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));

    float m_fPlaybackTime;                // seconds of updates since opening
    bool m_bFinished;                     // the last update found the end
    int m_nWidth;                         // displayed picture width
    int m_nHeight;                        // displayed picture height
    std::atomic<bool> m_bClosing;         // set by the destructor; the callback stops when it sees it
    bool m_bOpened;                       // open created the file stream
    bool m_bReady;                        // open succeeded: update may decode
    ORV::SmartPtr<ORV::Stream> m_pStream; // the file being read
    double m_fVideoTime;                  // presentation time of the last decoded frame
    bool m_bFrameReady;                   // a decoded frame at or past its target waits to be shown
    float m_fAudioBuffered;               // seconds of sound queued since opening
    std::atomic<float> m_fMixerTime;      // seconds of sound the callback consumed (audio thread)
    int m_nMixerBytesPerSec;              // mixer frequency x channels x 2
    int m_nStreamBytesPerSec;             // Vorbis rate x channels x 2
    bool m_bExclusiveAudio;               // copy over the mixer's output instead of mixing
    int m_nVolume;                        // SDL_MixAudio volume 0..128
    ORV::List<SDLTHAudio*> m_lAudioQueue; // oldest first; owned; shared with the callback
    bool m_bAudioOut;                     // the callback is registered
    bool m_bConvertAudio;                 // rate or channels differ from the mixer's
    float m_fResampleStep;                // source frames per output frame
    double m_fResamplePos;                // fraction of a source frame carried to the next chunk
    int m_nStreamChannels;                // Vorbis channels
    int m_nMixerChannels;                 // mixer channels
    int m_nChromaRowDivisor;              // luma rows per chroma row (2 or 1)
    bool m_bFullWidthChroma;              // one chroma sample per luma column
    FrameImage m_frame;                   // frames are converted into it and published through it

    bool m_bOggInit;                 // sync state, infos and comments were initialised
    bool m_bTheoraDecoderInit;       // theora_decode_init succeeded
    bool m_bVorbisDecoderInit;       // vorbis DSP and block states were initialised
    ogg_sync_state m_oggSync;        // raw file bytes to pages
    ogg_page m_oggPage;              // the current page
    ogg_packet m_oggPacket;          // the current packet
    ogg_stream_state m_theoraStream; // pages of the Theora stream (when m_nTheoraHeaders > 0)
    ogg_stream_state m_vorbisStream; // pages of the Vorbis stream (when m_nVorbisHeaders > 0)
    theora_info m_theoraInfo;        // from the Theora headers
    theora_comment m_theoraComment;  // from the Theora headers
    theora_state m_theoraState;      // the decoder
    vorbis_info m_vorbisInfo;        // from the Vorbis headers
    vorbis_comment m_vorbisComment;  // from the Vorbis headers
    vorbis_dsp_state m_vorbisDsp;    // the decoder
    vorbis_block m_vorbisBlock;      // its working block
    yuv_buffer m_yuv;                // the decoder's last frame (libtheora's memory)
    int m_nTheoraHeaders;            // Theora header packets seen (0: no Theora stream)
    int m_nVorbisHeaders;            // Vorbis header packets seen (0: no Vorbis stream)
    int m_nPostProcLevel;            // current post-processing level
    int m_nPostProcMax;              // the decoder's maximum level
    int m_nPostProcChange;           // pending change: -1 or 0
    unsigned char m_pConvertBuffer[kConvertBufferSize]; // converted sound on its way to the output
};
