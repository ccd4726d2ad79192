/*
 * Plays sounds through OpenAL: a sound is either one fully decoded buffer or a decoder read in
 * pieces, and a playing sound occupies a voice from a pool built at Init. A channel is only a
 * voice index and a generation; both are checked before use, so a channel whose voice was freed
 * gets an error instead of reaching the next sound there. PlaySound leaves the voice paused, and
 * SetPaused(false) starts it. Streams are refilled from Update and from rendering, so Update must
 * run regularly. Without a device the mix goes to a loopback device, advanced by Update or
 * RenderFrames.
 */
#include "SDK/Sound/AudioEngine.h"

#include "SDK/utils/Debug.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#ifndef ALC_OUTPUT_LIMITER_SOFT
// Defined here for OpenAL headers that do not have the limiter token yet.
#define ALC_OUTPUT_LIMITER_SOFT 0x199A
#endif

namespace
{
constexpr int kLoopbackRate = 44100;            // Hz, the loopback mixer's output rate
constexpr int kStreamBuffers = 4;               // buffers queued per streaming voice
// Four buffers of 8192 frames hold 32768 frames, about 0.74 s at 44100 Hz and pitch 1. A longer
// gap between updates lets a stream run dry.
constexpr int kStreamChunkFrames = 8192;        // frames decoded into each stream buffer
// After a 2 s stall one Update renders 0.25 s, which is 11025 frames, and the rest of the time is
// dropped.
constexpr double kMaxAutoRenderSeconds = 0.25;  // the most one Update advances the loopback mix
// Must stay well below what a stream has queued: at 44100 Hz and pitch 16 one piece uses up 2048 *
// 16 = 32768 frames, all four full buffers.
constexpr int kRenderPieceFrames = 2048;        // streams are refilled between pieces of a render
constexpr float kMaxSourceGain = 16.0f;         // sources may be louder than 1 (volumes 2 and 4 occur)

using LoopbackOpenFn = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
using IsRenderFormatSupportedFn = ALCboolean(ALC_APIENTRY*)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
using RenderSamplesFn = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);

// The context last made current here, kept to skip repeated switches. It holds true only while no
// other code changes the current context, and it has no lock.
ALCcontext* g_audioCurrentContext = nullptr;

// Only the exact value "1" counts; an unset variable or another text means a normal run.
bool AudioHeadlessRequested()
{
    const char* value = getenv("KORVANE_HEADLESS");
    return value && strcmp(value, "1") == 0;
}
}

struct AudioSound::Impl
{
    AudioSystem* system = nullptr;
    bool stream = false;
    std::string name;
    int channels = 0;
    int rate = 0;
    // Zero or less means the length is unknown: GetLengthMs then gives 0xFFFFFFFF, SetPosition
    // skips its range check and GetPosition does not wrap.
    int64_t totalFrames = 0;
    ALuint buffer = 0;                        // a sample's whole data
    std::unique_ptr<AudioDecoder> decoder;    // a stream's decoder
    // The decoder has a single read position, so two voices would take frames from each other. It
    // is -1 while no voice plays the stream.
    int streamVoice = -1;                     // the voice a stream plays on (one at a time)
};

// One mixer voice: an OpenAL source and what the channel handle set on it.
struct AudioVoice
{
    ALuint source = 0;
    // Raised by FreeVoice. A channel made at generation 1 no longer matches once the voice is
    // freed and stands at 2.
    uint32_t generation = 1;
    bool allocated = false;
    AudioSound* sound = nullptr;
    bool paused = false;
    // False from PlaySound until the first SetPaused(false). VoicePlaying counts such a voice as
    // busy, so it is not taken while the caller still sets it up.
    bool started = false;
    float volume = 1.0f;
    float frequency = 44100.0f;
    bool loop = false;
    // Used only while loop is set: -1 repeats without end, 0 plays once, and 2 plays the sound
    // three times.
    int loopCount = -1;
    bool is3D = false;
    AudioVector position, velocity, coneOrientation;
    float coneInside = 360.0f, coneOutside = 360.0f, coneOutsideVolume = 1.0f;
    float minDistance = 1.0f, maxDistance = 10000.0f, dopplerLevel = 1.0f;
    // Streams.
    ALuint streamBuffers[kStreamBuffers] = {};
    // A stream buffer is either here or in queued, never in both; UnqueueProcessed and FillStream
    // move it between them.
    std::vector<ALuint> freeBuffers;
    std::deque<std::pair<ALuint, int64_t>> queued; // buffer and the stream frame it starts at
    // The stream frame the next decoded buffer will start at; a rewind puts it back to 0.
    int64_t decodeFrame = 0;
    // Nothing more will be decoded for this voice, though buffers already queued may still be
    // playing.
    bool decoderEnded = false;
    // Rewinds still allowed; a negative value is never counted down and so loops without end.
    int loopsLeft = 0;
};

struct AudioSystem::Impl
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool initialized = false;
    bool initTried = false;
    bool loopback = false;
    bool forceLoopback = false;
    bool manualRender = false;
    RenderSamplesFn render = nullptr;
    std::chrono::steady_clock::time_point lastRender;
    // Takes the mix that Update renders only to let time pass; its contents are not used.
    std::vector<float> scratch;
    AudioFileCallbacks callbacks;
    float dopplerScale = 1.0f, distanceFactor = 1.0f, rolloffScale = 1.0f;
    AudioChannelGroup master;
    std::vector<AudioVoice> voices;
    // The sounds made by this system and not yet released; Shutdown releases the ones left here.
    std::vector<AudioSound*> sounds;

    // OpenAL calls act on the current context, so this must succeed before any of them. It returns
    // false when nothing is open.
    bool MakeCurrent()
    {
        if (!context)
            return false;
        if (g_audioCurrentContext != context)
        {
            alcMakeContextCurrent(context);
            g_audioCurrentContext = context;
        }
        return true;
    }

    // Turns a channel into its voice, or null when the index is out of range, the voice is free or
    // the generation has moved on. It also makes the context current, so callers may use OpenAL at
    // once. The pointer is good only until the pool is rebuilt or cleared.
    AudioVoice* Voice(const AudioChannel& channel, int index, uint32_t generation)
    {
        (void)channel;
        if (index < 0 || index >= int(voices.size()))
            return nullptr;
        AudioVoice& v = voices[size_t(index)];
        if (!v.allocated || v.generation != generation || !MakeCurrent())
            return nullptr;
        return &v;
    }

    static ALint State(const AudioVoice& v)
    {
        ALint state = AL_INITIAL;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Tells whether a voice is still in use. Paused voices and those waiting for their first start
    // count too, which keeps PlaySound from reusing them.
    static bool VoicePlaying(const AudioVoice& v)
    {
        if (!v.allocated)
            return false;
        if (!v.started || v.paused)
            return true;
        ALint state = State(v);
        if (state == AL_PLAYING || state == AL_PAUSED)
            return true;
        // A stream that ran dry between updates has not ended while its decoder has more.
        return v.sound && v.sound->impl->stream && !v.decoderEnded;
    }

    // OpenAL rejects a negative gain, so it becomes 0; the upper limit is the AL_MAX_GAIN set in
    // Start.
    void ApplyGain(AudioVoice& v) { alSourcef(v.source, AL_GAIN, std::max(0.0f, v.volume)); }

    // Pitch is the wanted frequency over the sound's own rate: a 22050 Hz sound set to 44100 plays
    // at pitch 2, twice as fast.
    void ApplyPitch(AudioVoice& v)
    {
        float rate = v.sound ? float(v.sound->impl->rate) : 44100.0f;
        float pitch = rate > 0.0f ? v.frequency / rate : 1.0f;
        // Written as a negated test so that NaN is caught as well; OpenAL needs a pitch above
        // zero.
        if (!(pitch > 0.0001f))
            pitch = 0.0001f;
        alSourcef(v.source, AL_PITCH, std::min(pitch, 64.0f));
    }

    // Sends the whole stored 3D state again after any change to it, so the setters only have to
    // update their fields. The stored values survive a switch to 2D and come back with 3D.
    void Apply3D(AudioVoice& v)
    {
        if (v.is3D)
        {
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(v.source, AL_POSITION, v.position.x, v.position.y, v.position.z);
            // OpenAL has one doppler factor for the context: a source's level scales its velocity.
            alSource3f(v.source, AL_VELOCITY, v.velocity.x * v.dopplerLevel, v.velocity.y * v.dopplerLevel,
                       v.velocity.z * v.dopplerLevel);
            alSource3f(v.source, AL_DIRECTION, v.coneOrientation.x, v.coneOrientation.y, v.coneOrientation.z);
            alSourcef(v.source, AL_CONE_INNER_ANGLE, v.coneInside);
            alSourcef(v.source, AL_CONE_OUTER_ANGLE, v.coneOutside);
            alSourcef(v.source, AL_CONE_OUTER_GAIN, std::clamp(v.coneOutsideVolume, 0.0f, 1.0f));
            alSourcef(v.source, AL_REFERENCE_DISTANCE, std::max(v.minDistance, 0.0f));
            alSourcef(v.source, AL_MAX_DISTANCE, std::max(v.maxDistance, v.minDistance));
            alSourcef(v.source, AL_ROLLOFF_FACTOR, rolloffScale);
        }
        else
        {
            // A relative source at the origin stays with the listener, and zero rolloff keeps
            // distance from changing its level. The values from an earlier 3D use must be
            // overwritten, as the source keeps them.
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSource3f(v.source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
            alSource3f(v.source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
        }
    }

    // Samples: loop for ever with AL_LOOPING, a counted loop by queueing the buffer count + 1 times.
    void ApplyLoop(AudioVoice& v)
    {
        if (!v.sound)
            return;
        AudioSound::Impl& s = *v.sound->impl;
        if (s.stream)
        {
            // Streams loop by rewinding the decoder, not with AL_LOOPING: a looping source reports
            // no processed buffers, so none would come back to be refilled. Each call here gives
            // the full loop count again.
            v.loopsLeft = v.loop ? v.loopCount : 0;
            // Prefilled to its end before looping was asked for: the next fill rewinds instead.
            if (v.loop && v.loopsLeft != 0 && v.decoderEnded)
            {
                v.decoderEnded = false;
                PumpStream(v);
            }
            return;
        }
        // OpenAL refuses a new AL_BUFFER on a playing or paused source, so there only the looping
        // flag can change.
        ALint state = State(v);
        if (state == AL_PLAYING || state == AL_PAUSED)
        {
            alSourcei(v.source, AL_LOOPING, v.loop && v.loopCount != 0 ? AL_TRUE : AL_FALSE);
            return;
        }
        // Buffer 0 empties the queue and clears the source's type. Without it a source holding a
        // single buffer would refuse queued ones.
        alSourcei(v.source, AL_BUFFER, 0);
        if (v.loop && v.loopCount > 0)
        {
            alSourcei(v.source, AL_LOOPING, AL_FALSE);
            // A loop count of 2 queues the same buffer three times. The cap keeps a huge count
            // from building a huge queue.
            int copies = std::min(v.loopCount + 1, 1024);
            std::vector<ALuint> queue(size_t(copies), s.buffer);
            alSourceQueueBuffers(v.source, copies, queue.data());
        }
        else
        {
            alSourcei(v.source, AL_BUFFER, ALint(s.buffer));
            alSourcei(v.source, AL_LOOPING, v.loop && v.loopCount < 0 ? AL_TRUE : AL_FALSE);
        }
    }

    // Takes back the buffers OpenAL has finished with. They come off in the order they were
    // queued, so the front of queued is the matching entry and both lists stay in step.
    void UnqueueProcessed(AudioVoice& v)
    {
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !v.queued.empty())
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(v.source, 1, &buffer);
            v.queued.pop_front();
            v.freeBuffers.push_back(buffer);
        }
    }

    // Decodes into the free buffers and queues them until none is free or the decoder has no more.
    // At the end of the data a looping stream goes back to frame 0 and fills on without a gap.
    void FillStream(AudioVoice& v)
    {
        AudioSound::Impl& s = *v.sound->impl;
        if (!s.decoder)
            return;
        std::vector<int16_t> pcm(size_t(kStreamChunkFrames) * size_t(s.channels));
        // Allows one rewind without data in between. A decoder that gives nothing even from frame
        // 0 would otherwise keep this loop running for ever.
        int emptyRewinds = 0;
        while (!v.freeBuffers.empty() && !v.decoderEnded)
        {
            int64_t got = s.decoder->Read(pcm.data(), kStreamChunkFrames);
            if (got <= 0)
            {
                if (v.loop && v.loopsLeft != 0 && emptyRewinds++ == 0 && s.decoder->SeekFrame(0))
                {
                    // With a count of 2 the first end leaves 1, the second leaves 0 and the third
                    // stops the stream: three plays in all.
                    if (v.loopsLeft > 0)
                        --v.loopsLeft;
                    v.decodeFrame = 0;
                    continue;
                }
                v.decoderEnded = true;
                break;
            }
            emptyRewinds = 0;
            ALuint buffer = v.freeBuffers.back();
            v.freeBuffers.pop_back();
            // The size is in bytes, two per 16-bit value: a full stereo chunk is 8192 * 2 * 2 =
            // 32768 bytes. A short read simply makes a shorter buffer.
            alBufferData(buffer, s.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                         ALsizei(got * s.channels * 2), s.rate);
            alSourceQueueBuffers(v.source, 1, &buffer);
            // The start frame is kept beside the buffer because GetPosition needs it to turn an
            // offset in the queue into a place in the stream.
            v.queued.emplace_back(buffer, v.decodeFrame);
            v.decodeFrame += got;
        }
    }

    // Keeps one stream going: takes back used buffers, refills them and starts the source if
    // needed. The used ones must go first, because playing a stopped source begins at the head of
    // its queue and would repeat them.
    void PumpStream(AudioVoice& v)
    {
        if (!v.allocated || !v.sound || !v.sound->impl->stream)
            return;
        UnqueueProcessed(v);
        FillStream(v);
        if (v.started && !v.paused && !v.queued.empty())
        {
            ALint state = State(v);
            // AL_INITIAL is the first start; AL_STOPPED means the queue ran dry, after which
            // OpenAL does not go on by itself when new buffers arrive.
            if (state == AL_STOPPED || state == AL_INITIAL)
                alSourcePlay(v.source);
        }
    }

    void PumpStreams()
    {
        if (!MakeCurrent())
            return;
        for (AudioVoice& v : voices)
            PumpStream(v);
    }

    // Gives a voice back to the pool and makes its channels stale. The context must be current.
    // The source is stopped first, since its buffer cannot be detached while it plays; detaching
    // empties the queue, so all stream buffers are free again.
    void FreeVoice(AudioVoice& v)
    {
        if (!v.allocated)
            return;
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.queued.clear();
        v.freeBuffers.assign(v.streamBuffers, v.streamBuffers + kStreamBuffers);
        // The voice's index is its distance from the start of the pool. The stream is let go only
        // if it still names this voice.
        if (v.sound && v.sound->impl->stream && v.sound->impl->streamVoice == int(&v - voices.data()))
            v.sound->impl->streamVoice = -1;
        v.sound = nullptr;
        v.allocated = false;
        ++v.generation;
    }

    // Tries the default device unless loopback is wanted, then falls through to loopback. The
    // members are set only on success, and a device whose context could not be made is closed
    // again.
    bool Open(bool wantLoopback)
    {
        // No effect sends: the game makes no effect slot, and OpenAL Soft keeps the send state of each of the
        // 256 voices it makes with every context (0.8 MB for the default two), sends or not.
        ALCdevice* dev = nullptr;
        if (!wantLoopback)
        {
            dev = alcOpenDevice(nullptr);
            if (dev)
            {
                const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
                ALCcontext* ctx = alcCreateContext(dev, attributes);
                if (ctx)
                {
                    device = dev;
                    context = ctx;
                    loopback = false;
                    return true;
                }
                alcCloseDevice(dev);
            }
        }
        // Loopback is an OpenAL extension, so its functions are looked up at run time; without
        // them there is no silent mixer.
        auto openLoopback = reinterpret_cast<LoopbackOpenFn>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto renderFn = reinterpret_cast<RenderSamplesFn>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !renderFn)
            return false;
        dev = openLoopback(nullptr);
        if (!dev)
            return false;
        // A loopback context must be told its output format. Stereo floats have to match
        // RenderPieces, which steps two floats per frame.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, kLoopbackRate, ALC_HRTF_SOFT, ALC_FALSE,
                                     ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_MAX_AUXILIARY_SENDS, 0, 0};
        ALCcontext* ctx = alcCreateContext(dev, attributes);
        if (!ctx)
        {
            alcCloseDevice(dev);
            return false;
        }
        device = dev;
        context = ctx;
        loopback = true;
        render = renderFn;
        // Starts the clock now, so the first Update does not render time from before the device
        // was opened.
        lastRender = std::chrono::steady_clock::now();
        return true;
    }

    // Opens an output, builds the voice pool and gives the new context the settings kept from
    // before. On failure nothing stays open.
    bool Start(int maxChannels)
    {
        if (!Open(forceLoopback || AudioHeadlessRequested()) && !Open(true))
            return false;
        MakeCurrent();
        // With this model a source at its minimum distance or nearer has full level; with minimum
        // 1 and rolloff 1 it has half at distance 2.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        voices.clear();
        voices.resize(size_t(std::max(maxChannels, 1)));
        for (AudioVoice& v : voices)
        {
            alGenSources(1, &v.source);
            alGenBuffers(kStreamBuffers, v.streamBuffers);
            v.freeBuffers.assign(v.streamBuffers, v.streamBuffers + kStreamBuffers);
            // The default maximum gain is 1 and would clamp louder volumes.
            alSourcef(v.source, AL_MAX_GAIN, kMaxSourceGain);
        }
        // OpenAL keeps the first error until it is read, so this one check covers the whole loop.
        // Shutdown then deletes whatever was made.
        if (alGetError() != AL_NO_ERROR)
        {
            Shutdown();
            return false;
        }
        alListenerf(AL_GAIN, master.volume);
        ApplyGlobal3D();
        initialized = true;
        return true;
    }

    // Without a context this does nothing; the values stay stored and Start applies them later, so
    // 3D settings may be given before Init.
    void ApplyGlobal3D()
    {
        if (!MakeCurrent())
            return;
        alDopplerFactor(std::max(dopplerScale, 0.0f));
        // The factor is the number of game units in a metre: at 100 sound travels 34330 units per
        // second. Zero or less counts as 1.
        alSpeedOfSound(343.3f * (distanceFactor > 0.0f ? distanceFactor : 1.0f));
        // Only 3D voices take the new rolloff; 2D ones must keep their zero.
        for (AudioVoice& v : voices)
            if (v.allocated && v.is3D)
                alSourcef(v.source, AL_ROLLOFF_FACTOR, rolloffScale);
    }

    // Takes everything down in order of dependence: voices let go of buffers, sounds delete
    // theirs, then sources, stream buffers, context and device go. It also works when nothing is
    // open. Sound pointers still held by callers are dead afterwards.
    void Shutdown()
    {
        if (MakeCurrent())
        {
            for (AudioVoice& v : voices)
                FreeVoice(v);
            // Walks a copy, because Release removes the sound from the list.
            for (AudioSound* s : std::vector<AudioSound*>(sounds))
                s->Release();
            for (AudioVoice& v : voices)
            {
                alDeleteSources(1, &v.source);
                alDeleteBuffers(kStreamBuffers, v.streamBuffers);
            }
        }
        voices.clear();
        if (context)
        {
            // A context must not be current when it is destroyed, and the remembered pointer would
            // otherwise dangle.
            if (g_audioCurrentContext == context)
            {
                alcMakeContextCurrent(nullptr);
                g_audioCurrentContext = nullptr;
            }
            alcDestroyContext(context);
        }
        if (device)
            alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        initialized = false;
        render = nullptr;
    }

    // Renders in short pieces with a refill before each, since streams get no new data during a
    // render call. 5000 frames become 2048, 2048 and 904. The output needs room for two floats per
    // frame.
    void RenderPieces(float* out, int frames)
    {
        while (frames > 0)
        {
            int piece = std::min(frames, kRenderPieceFrames);
            PumpStreams();
            render(device, out, piece);
            out += piece * 2;
            frames -= piece;
        }
    }
};

// ---- AudioSystem -------------------------------------------------------------------------------

int AudioSystem::Create(AudioSystem** system)
{
    if (!system)
        return AUDIO_ERR_INVALID_PARAM;
    AudioSystem* made = new AudioSystem();
    made->impl = new Impl();
    // The master group reaches the context through this pointer; without it SetVolume reports not
    // ready.
    made->impl->master.system = made;
    *system = made;
    return AUDIO_OK;
}

AudioSystem::~AudioSystem()
{
    // Must run while impl is still set, because the sounds released in it reach the voice pool
    // through this object.
    if (impl)
        impl->Shutdown();
    delete impl;
}

// Takes 1 to 256 channels and refuses a second call until Close. Start already falls back to
// loopback, so an error here means that neither output opened.
int AudioSystem::Init(int maxChannels, unsigned flags, void* extraDriverData)
{
    (void)flags;
    (void)extraDriverData;
    if (impl->initialized)
        return AUDIO_ERR_INITIALIZATION;
    if (maxChannels <= 0 || maxChannels > 256)
        return AUDIO_ERR_INVALID_PARAM;
    impl->initTried = true;
    if (!impl->Start(maxChannels))
    {
        DebugLog("\nAudio: no output could be opened; sound is off");
        return AUDIO_ERR_OUTPUT_INIT;
    }
    if (!impl->loopback)
        DebugLog("\nAudio: playing on \"%s\"", alcGetString(impl->device, ALC_DEVICE_SPECIFIER));
    return AUDIO_OK;
}

// The choice is read when an output is opened, so on a running system it takes effect only after
// Close and another Init.
int AudioSystem::SetOutput(AudioOutput output)
{
    if (output == AUDIO_OUTPUT_AUTO)
    {
        impl->forceLoopback = false;
        return AUDIO_OK;
    }
    if (output != AUDIO_OUTPUT_NOSOUND)
        return AUDIO_ERR_INVALID_PARAM;
    impl->forceLoopback = true;
    // After a failed Init the silent mixer is the one left to try, so that sounds still load and time.
    if (impl->initTried && !impl->initialized)
        impl->Start(32);
    return AUDIO_OK;
}

// Releases the sounds and the output but keeps the object with its file callbacks, 3D settings and
// output choice, so Init may follow.
int AudioSystem::Close()
{
    impl->Shutdown();
    impl->initTried = false;
    return AUDIO_OK;
}

int AudioSystem::Release()
{
    delete this;
    return AUDIO_OK;
}

int AudioSystem::SetFileSystem(AudioFileOpenFn open, AudioFileCloseFn close, AudioFileReadFn read,
                               AudioFileSeekFn seek, int blockAlign)
{
    (void)blockAlign;
    impl->callbacks.open = open;
    impl->callbacks.close = close;
    impl->callbacks.read = read;
    impl->callbacks.seek = seek;
    return AUDIO_OK;
}

int AudioSystem::Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    impl->dopplerScale = dopplerScale;
    impl->distanceFactor = distanceFactor;
    impl->rolloffScale = std::max(rolloffScale, 0.0f);
    impl->ApplyGlobal3D();
    return AUDIO_OK;
}

// A null position or velocity leaves that part as it was. Orientation changes only when both
// vectors are given, because OpenAL takes them together.
int AudioSystem::Set3DListenerAttributes(int listener, const AudioVector* position, const AudioVector* velocity,
                                         const AudioVector* forward, const AudioVector* up)
{
    if (listener != 0)
        return AUDIO_ERR_INVALID_PARAM;
    if (!impl->initialized || !impl->MakeCurrent())
        return AUDIO_ERR_NOT_READY;
    if (position)
        alListener3f(AL_POSITION, position->x, position->y, position->z);
    if (velocity)
        alListener3f(AL_VELOCITY, velocity->x, velocity->y, velocity->z);
    if (forward && up)
    {
        const float orientation[6] = {forward->x, forward->y, forward->z, up->x, up->y, up->z};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    return AUDIO_OK;
}

// The group belongs to the system and must not be used after the system is released.
int AudioSystem::GetMasterChannelGroup(AudioChannelGroup** group)
{
    if (!group)
        return AUDIO_ERR_INVALID_PARAM;
    if (!impl->initialized)
    {
        *group = nullptr;
        return AUDIO_ERR_NOT_READY;
    }
    *group = &impl->master;
    return AUDIO_OK;
}

// Refills the streams and, on loopback, renders the time since the last call. Nothing else pulls
// samples from a loopback device, so without this its sounds would never advance or end.
int AudioSystem::Update()
{
    if (!impl->initialized)
        return AUDIO_ERR_NOT_READY;
    impl->PumpStreams();
    if (impl->loopback && !impl->manualRender)
    {
        auto now = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(now - impl->lastRender).count();
        impl->lastRender = now;
        // A frame of 0.05 s gives 2205 frames; a time too short for one frame gives 0 and renders
        // nothing.
        int frames = int(std::min(seconds, kMaxAutoRenderSeconds) * kLoopbackRate);
        if (frames > 0)
        {
            impl->scratch.resize(size_t(frames) * 2);
            impl->RenderPieces(impl->scratch.data(), frames);
            impl->PumpStreams();
        }
    }
    return AUDIO_OK;
}

// Decodes the whole file into one OpenAL buffer, which several voices can play at once. On failure
// the caller's pointer is null.
int AudioSystem::CreateSound(const char* name, unsigned mode, AudioSound** sound)
{
    (void)mode;
    if (!sound)
        return AUDIO_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!name)
        return AUDIO_ERR_INVALID_PARAM;
    if (!impl->initialized || !impl->MakeCurrent())
        return AUDIO_ERR_NOT_READY;
    auto file = std::make_unique<AudioFile>();
    int opened = file->Open(name, impl->callbacks);
    if (opened != AUDIO_OK)
        return opened;
    const char* reason = "";
    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(std::move(file), &reason);
    std::vector<int16_t> pcm;
    if (!decoder || !DecodeAll(*decoder, &pcm))
    {
        DebugLog("\nAudio: cannot decode \"%s\": %s", name, decoder ? "no sample frames" : reason);
        return AUDIO_ERR_FORMAT;
    }
    ALuint buffer = 0;
    // Clears an older error, so that the check below speaks only for this buffer.
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, decoder->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 ALsizei(pcm.size() * sizeof(int16_t)), decoder->Rate());
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &buffer);
        return AUDIO_ERR_FORMAT;
    }
    AudioSound* made = new AudioSound();
    made->impl = new AudioSound::Impl();
    made->impl->system = this;
    made->impl->name = name;
    made->impl->channels = decoder->Channels();
    made->impl->rate = decoder->Rate();
    // The vector counts single values, so 88200 of them in stereo are 44100 frames.
    made->impl->totalFrames = int64_t(pcm.size()) / decoder->Channels();
    made->impl->buffer = buffer;
    impl->sounds.push_back(made);
    *sound = made;
    return AUDIO_OK;
}

// Opens the decoder but decodes nothing yet; FillStream reads from it during play. The decoder
// takes over the file, and no OpenAL call is made here.
int AudioSystem::CreateStream(const char* name, unsigned mode, AudioSound** sound)
{
    (void)mode;
    if (!sound)
        return AUDIO_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!name)
        return AUDIO_ERR_INVALID_PARAM;
    if (!impl->initialized)
        return AUDIO_ERR_NOT_READY;
    auto file = std::make_unique<AudioFile>();
    int opened = file->Open(name, impl->callbacks);
    if (opened != AUDIO_OK)
        return opened;
    const char* reason = "";
    std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(std::move(file), &reason);
    if (!decoder)
    {
        DebugLog("\nAudio: cannot decode \"%s\": %s", name, reason);
        return AUDIO_ERR_FORMAT;
    }
    AudioSound* made = new AudioSound();
    made->impl = new AudioSound::Impl();
    made->impl->system = this;
    made->impl->stream = true;
    made->impl->name = name;
    made->impl->channels = decoder->Channels();
    made->impl->rate = decoder->Rate();
    made->impl->totalFrames = decoder->TotalFrames();
    made->impl->decoder = std::move(decoder);
    impl->sounds.push_back(made);
    *sound = made;
    return AUDIO_OK;
}

// Sets up a voice in a default state and returns it paused, so the caller can set volume, position
// and looping before SetPaused(false) makes it heard. On failure past the argument checks the
// channel is left empty.
int AudioSystem::PlaySound(AudioSound* sound, AudioChannel* channel)
{
    if (!sound || !channel || sound->impl->system != this)
        return AUDIO_ERR_INVALID_PARAM;
    *channel = AudioChannel();
    if (!impl->initialized || !impl->MakeCurrent())
        return AUDIO_ERR_NOT_READY;
    AudioSound::Impl& s = *sound->impl;
    // A stream plays on one channel at a time: playing it again takes it from the old channel.
    if (s.stream && s.streamVoice >= 0)
        impl->FreeVoice(impl->voices[size_t(s.streamVoice)]);
    AudioVoice* chosen = nullptr;
    // Free voices are taken first, then finished ones. Voices still in use are not cut off; with
    // none left the call fails.
    for (AudioVoice& v : impl->voices)
        if (!v.allocated)
        {
            chosen = &v;
            break;
        }
    if (!chosen)
        for (AudioVoice& v : impl->voices)
            if (!Impl::VoicePlaying(v))
            {
                impl->FreeVoice(v); // finished: its old handle goes stale
                chosen = &v;
                break;
            }
    if (!chosen)
        return AUDIO_ERR_CHANNEL_ALLOC;
    AudioVoice& v = *chosen;
    int index = int(chosen - impl->voices.data());
    v.allocated = true;
    v.sound = sound;
    v.paused = true;
    v.started = false;
    v.volume = 1.0f;
    v.frequency = float(s.rate);
    v.loop = false;
    v.loopCount = -1;
    v.is3D = false;
    v.position = v.velocity = v.coneOrientation = AudioVector();
    v.coneInside = v.coneOutside = 360.0f;
    v.coneOutsideVolume = 1.0f;
    v.minDistance = 1.0f;
    v.maxDistance = 10000.0f;
    v.dopplerLevel = 1.0f;
    v.queued.clear();
    v.freeBuffers.assign(v.streamBuffers, v.streamBuffers + kStreamBuffers);
    v.decodeFrame = 0;
    v.decoderEnded = false;
    v.loopsLeft = 0;
    // Stopping comes before detaching the buffer, which OpenAL refuses on a playing source. The
    // rewind returns the source to AL_INITIAL, as if never played.
    alSourceStop(v.source);
    alSourceRewind(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alSourcei(v.source, AL_LOOPING, AL_FALSE);
    impl->ApplyGain(v);
    impl->ApplyPitch(v);
    impl->Apply3D(v);
    if (s.stream)
    {
        s.streamVoice = index;
        // The decoder may stand anywhere after an earlier play, so it goes back to the start
        // before the buffers are filled.
        if (s.decoder)
            s.decoder->SeekFrame(0);
        impl->FillStream(v);
    }
    else
        impl->ApplyLoop(v);
    channel->system = this;
    channel->index = index;
    channel->generation = v.generation;
    return AUDIO_OK;
}

bool AudioSystem::HasAudibleOutput() const { return impl->initialized && !impl->loopback; }

// Paused voices and those not started yet are counted as well.
int AudioSystem::GetChannelsPlaying(int* count) const
{
    if (!count)
        return AUDIO_ERR_INVALID_PARAM;
    *count = 0;
    if (!impl->MakeCurrent())
        return AUDIO_ERR_NOT_READY;
    for (const AudioVoice& v : impl->voices)
        if (Impl::VoicePlaying(v))
            ++*count;
    return AUDIO_OK;
}

int AudioSystem::VoiceCount() const { return int(impl->voices.size()); }

// In manual mode Update renders nothing and only RenderFrames moves time on. The clock restarts
// here, so leaving the mode does not render the time spent in it.
int AudioSystem::SetManualRender(bool manual)
{
    if (!impl->initialized || !impl->loopback)
        return AUDIO_ERR_NOT_READY;
    impl->manualRender = manual;
    impl->lastRender = std::chrono::steady_clock::now();
    return AUDIO_OK;
}

// Only for loopback. Unless manual mode is on, Update renders too and takes part of the sound away
// from this output.
int AudioSystem::RenderFrames(float* stereoOut, int frames)
{
    if (!stereoOut || frames < 0)
        return AUDIO_ERR_INVALID_PARAM;
    if (!impl->initialized || !impl->loopback || !impl->MakeCurrent())
        return AUDIO_ERR_NOT_READY;
    impl->RenderPieces(stereoOut, frames);
    impl->PumpStreams();
    return AUDIO_OK;
}

int AudioSystem::OutputRate() const
{
    if (!impl->initialized)
        return 0;
    if (impl->loopback)
        return kLoopbackRate;
    ALCint rate = 0;
    alcGetIntegerv(impl->device, ALC_FREQUENCY, 1, &rate);
    return rate;
}

// ---- AudioSound --------------------------------------------------------------------------------

AudioSound::~AudioSound() { delete impl; }

// Frees the voices playing this sound first, because OpenAL does not delete a buffer that a source
// still holds. The object deletes itself, so the pointer is dead after the call.
int AudioSound::Release()
{
    AudioSystem::Impl* sys = impl->system ? impl->system->impl : nullptr;
    if (sys && sys->MakeCurrent())
    {
        for (AudioVoice& v : sys->voices)
            if (v.allocated && v.sound == this)
                sys->FreeVoice(v);
        if (impl->buffer)
            alDeleteBuffers(1, &impl->buffer);
        sys->sounds.erase(std::remove(sys->sounds.begin(), sys->sounds.end(), this), sys->sounds.end());
    }
    delete this;
    return AUDIO_OK;
}

int AudioSound::GetDefaults(float* frequency) const
{
    if (!frequency)
        return AUDIO_ERR_INVALID_PARAM;
    *frequency = float(impl->rate);
    return AUDIO_OK;
}

// Multiplies in 64 bits before dividing: 132300 frames at 44100 Hz give 3000 ms.
int AudioSound::GetLengthMs(unsigned int* milliseconds) const
{
    if (!milliseconds)
        return AUDIO_ERR_INVALID_PARAM;
    *milliseconds = impl->totalFrames > 0 && impl->rate > 0
                        ? unsigned(impl->totalFrames * 1000 / impl->rate)
                        : 0xFFFFFFFFu;
    return AUDIO_OK;
}

bool AudioSound::IsStream() const { return impl->stream; }

// ---- AudioChannelGroup -------------------------------------------------------------------------

int AudioChannelGroup::SetVolume(float value)
{
    // The master volume is the listener's gain, which scales all voices together. Without a
    // context the old value stays.
    if (!system || !system->impl->MakeCurrent())
        return AUDIO_ERR_NOT_READY;
    volume = std::max(0.0f, value);
    alListenerf(AL_GAIN, volume);
    return AUDIO_OK;
}

int AudioChannelGroup::GetVolume(float* value) const
{
    if (!value)
        return AUDIO_ERR_INVALID_PARAM;
    *value = volume;
    return AUDIO_OK;
}

// ---- AudioChannel ------------------------------------------------------------------------------

#define KV_AUDIO_VOICE_OR_FAIL(name)                                                                       \
    AudioVoice* name = system ? system->impl->Voice(*this, index, generation) : nullptr;                 \
    if (!name)                                                                                            \
        return AUDIO_ERR_INVALID_HANDLE;

// Returns the value the caller set, not what OpenAL uses after clamping. With a stale channel the
// output is left untouched.
template <typename T> int AudioChannel::ReadVoiceField(T* out, T AudioVoice::*field) const
{
    if (!out)
        return AUDIO_ERR_INVALID_PARAM;
    KV_AUDIO_VOICE_OR_FAIL(v);
    *out = v->*field;
    return AUDIO_OK;
}

// Frees the voice, so this channel is stale afterwards and a second Stop returns the invalid
// handle error.
int AudioChannel::Stop()
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    system->impl->FreeVoice(*v);
    return AUDIO_OK;
}

int AudioChannel::SetPaused(bool paused)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    if (!AudioSystem::Impl::VoicePlaying(*v))
        return AUDIO_ERR_INVALID_HANDLE; // it has finished
    if (paused)
    {
        // A voice that has not started has no playing source to pause; for it only the flag
        // matters.
        if (AudioSystem::Impl::State(*v) == AL_PLAYING)
            alSourcePause(v->source);
    }
    else if (v->paused)
    {
        ALint state = AudioSystem::Impl::State(*v);
        if (!v->started || state == AL_PAUSED || state == AL_INITIAL || state == AL_STOPPED)
        {
            v->started = true;
            // Both flags must be set before PumpStream, which starts the source only for a started
            // voice that is not paused.
            v->paused = false;
            // A paused stream still has its queue and just resumes; one in another state may need
            // buffers first.
            if (v->sound && v->sound->impl->stream && state != AL_PAUSED)
                system->impl->PumpStream(*v); // queues and starts the first buffers
            else
                alSourcePlay(v->source);
        }
    }
    v->paused = paused;
    return AUDIO_OK;
}

int AudioChannel::GetPaused(bool* paused) const { return ReadVoiceField(paused, &AudioVoice::paused); }

// The output is set to false before the channel is checked, so a stale channel reads as not
// playing even if the error is ignored.
int AudioChannel::IsPlaying(bool* playing) const
{
    if (!playing)
        return AUDIO_ERR_INVALID_PARAM;
    *playing = false;
    KV_AUDIO_VOICE_OR_FAIL(v);
    *playing = AudioSystem::Impl::VoicePlaying(*v);
    return AUDIO_OK;
}

int AudioChannel::SetVolume(float volume)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    v->volume = volume;
    system->impl->ApplyGain(*v);
    return AUDIO_OK;
}

int AudioChannel::GetVolume(float* volume) const { return ReadVoiceField(volume, &AudioVoice::volume); }

int AudioChannel::SetFrequency(float frequency)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    v->frequency = frequency;
    system->impl->ApplyPitch(*v);
    return AUDIO_OK;
}

int AudioChannel::GetFrequency(float* frequency) const { return ReadVoiceField(frequency, &AudioVoice::frequency); }

// Flags that are absent leave their part unchanged. If both of a pair are given, AUDIO_LOOP_NORMAL
// and AUDIO_3D win.
int AudioChannel::SetMode(unsigned mode)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    bool loopChanged = false;
    if (mode & AUDIO_LOOP_NORMAL)
        loopChanged = !v->loop, v->loop = true;
    else if (mode & AUDIO_LOOP_OFF)
        loopChanged = v->loop, v->loop = false;
    // Applied only on a change, because ApplyLoop attaches the buffer again or gives a stream its
    // full loop count.
    if (loopChanged)
        system->impl->ApplyLoop(*v);
    if (mode & (AUDIO_3D | AUDIO_2D))
    {
        v->is3D = (mode & AUDIO_3D) != 0;
        system->impl->Apply3D(*v);
    }
    return AUDIO_OK;
}

// The count has an effect only while looping is on; setting it also restarts a stream's count.
int AudioChannel::SetLoopCount(int count)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    if (count < -1)
        return AUDIO_ERR_INVALID_PARAM;
    v->loopCount = count;
    system->impl->ApplyLoop(*v);
    return AUDIO_OK;
}

// On a 2D voice the values are stored but not heard until SetMode makes it 3D.
int AudioChannel::Set3DAttributes(const AudioVector* position, const AudioVector* velocity)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    if (position)
        v->position = *position;
    if (velocity)
        v->velocity = *velocity;
    system->impl->Apply3D(*v);
    return AUDIO_OK;
}

int AudioChannel::Set3DConeOrientation(const AudioVector& orientation)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    v->coneOrientation = orientation;
    system->impl->Apply3D(*v);
    return AUDIO_OK;
}

// Needs 0 <= inside <= outside <= 360 degrees. The outside volume is stored as given and clamped
// to 0..1 when applied.
int AudioChannel::Set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    if (insideAngle < 0.0f || insideAngle > outsideAngle || outsideAngle > 360.0f)
        return AUDIO_ERR_INVALID_PARAM;
    v->coneInside = insideAngle;
    v->coneOutside = outsideAngle;
    v->coneOutsideVolume = outsideVolume;
    system->impl->Apply3D(*v);
    return AUDIO_OK;
}

int AudioChannel::Set3DMinMaxDistance(float minDistance, float maxDistance)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    // The negated test rejects NaN along with zero and negative distances.
    if (!(minDistance > 0.0f) || maxDistance < minDistance)
        return AUDIO_ERR_INVALID_PARAM;
    v->minDistance = minDistance;
    v->maxDistance = maxDistance;
    system->impl->Apply3D(*v);
    return AUDIO_OK;
}

// Level 0 removes the source's own motion from the doppler effect; 2 makes it count as twice as
// fast.
int AudioChannel::Set3DDopplerLevel(float level)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    if (level < 0.0f || level > 5.0f)
        return AUDIO_ERR_INVALID_PARAM;
    v->dopplerLevel = level;
    system->impl->Apply3D(*v);
    return AUDIO_OK;
}

int AudioChannel::SetPosition(unsigned int milliseconds)
{
    KV_AUDIO_VOICE_OR_FAIL(v);
    // A finished channel is over: only a new PlaySound starts the sound again.
    if (!AudioSystem::Impl::VoicePlaying(*v))
        return AUDIO_ERR_INVALID_HANDLE;
    AudioSound::Impl& s = *v->sound->impl;
    // 1500 ms at 44100 Hz is frame 66150; the 64-bit product does not overflow for large times.
    int64_t frame = int64_t(milliseconds) * s.rate / 1000;
    if (s.totalFrames > 0 && frame >= s.totalFrames)
        return AUDIO_ERR_INVALID_PARAM;
    if (s.stream)
    {
        // The queued buffers hold sound from the old position, so they are dropped before the
        // decoder moves.
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, 0);
        v->queued.clear();
        v->freeBuffers.assign(v->streamBuffers, v->streamBuffers + kStreamBuffers);
        if (!s.decoder || !s.decoder->SeekFrame(frame))
            return AUDIO_ERR_FILE_BAD;
        v->decodeFrame = frame;
        v->decoderEnded = false;
        // A seek gives the stream its full loop count again.
        v->loopsLeft = v->loop ? v->loopCount : 0;
        system->impl->PumpStream(*v);
        return AUDIO_OK;
    }
    // In a counted loop the offset runs from the head of the queue, so this jumps into the first
    // copy.
    alSourcei(v->source, AL_SAMPLE_OFFSET, ALint(frame));
    return AUDIO_OK;
}

int AudioChannel::GetPosition(unsigned int* milliseconds) const
{
    if (!milliseconds)
        return AUDIO_ERR_INVALID_PARAM;
    *milliseconds = 0;
    KV_AUDIO_VOICE_OR_FAIL(v);
    AudioSound::Impl& s = *v->sound->impl;
    ALint offset = 0;
    alGetSourcei(v->source, AL_SAMPLE_OFFSET, &offset);
    int64_t frame = offset;
    // OpenAL counts the offset from the head of the queue, so the front buffer's start frame is
    // added: 16384 + 1000 = 17384, or 394 ms at 44100 Hz.
    if (s.stream)
        frame += v->queued.empty() ? v->decodeFrame : v->queued.front().second;
    // Brings repeats back into the sound: with three queued copies of 44100 frames, offset 100000
    // is frame 11800 of the third.
    if (s.totalFrames > 0)
        frame %= s.totalFrames;
    *milliseconds = s.rate > 0 ? unsigned(frame * 1000 / s.rate) : 0;
    return AUDIO_OK;
}
