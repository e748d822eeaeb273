// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pulse_sink.h"

#include "platform/loaded_library.h"
#include "platform/server_position.h"
#include "platform/sine.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace vexo {

namespace {

    using std::chrono::milliseconds;

    constexpr std::uint32_t kBytesPerSample = sizeof(std::int16_t);
    constexpr std::uint32_t kBytesPerMs = kToneSampleRate / 1000 * kBytesPerSample;
    // The server keeps a second queued ahead of the sound heard, and asks for more whenever about
    // half of it has played: the sound thread may be held off the processor for half a second on
    // a busy machine before the tone breaks up, and wakes twice a second to top it up. A change
    // is not held up by the queue: the sound thread rewrites it just past what the server has
    // taken. The server lets the sound card run kAheadMs - 2 * kRefillMs ahead of what it plays;
    // with these that is 6 ms, so what the card holds and cannot always give back stays small.
    constexpr std::uint32_t kAheadMs = 1000;
    constexpr std::uint32_t kRefillMs = 497;
    // Playing starts as soon as this much is queued.
    constexpr std::uint32_t kStartMs = 5;
    // How often the server is asked where it stands in the stream: often enough that the answers
    // of the last second catch the top of the server's blocks, and that a server which stopped
    // answering is told apart from one that has no request to make.
    constexpr milliseconds kTimingEvery { 100 };
    // A change waits at most this long for the server to say where it stands.
    constexpr milliseconds kFreshTimingLimit { 20 };
    // Connecting, and opening the stream, give up after this long each (the sound thread tries
    // again at once); a server that has said nothing for this long does not answer, and its
    // stream is kept for when it goes on.
    constexpr milliseconds kConnectLimit { 1000 };

    // The PulseAudio client library, loaded at the first tone rather than at start: it brings the
    // sound file codecs with it, a megabyte of memory that a program which may never ring would
    // carry all day.
    struct PulseLibrary {
        decltype(&pa_mainloop_new) mainloopNew = nullptr;
        decltype(&pa_mainloop_free) mainloopFree = nullptr;
        decltype(&pa_mainloop_get_api) mainloopApi = nullptr;
        decltype(&pa_mainloop_prepare) mainloopPrepare = nullptr;
        decltype(&pa_mainloop_poll) mainloopPoll = nullptr;
        decltype(&pa_mainloop_dispatch) mainloopDispatch = nullptr;
        decltype(&pa_mainloop_wakeup) mainloopWakeup = nullptr;
        decltype(&pa_context_new) contextNew = nullptr;
        decltype(&pa_context_connect) contextConnect = nullptr;
        decltype(&pa_context_get_state) contextState = nullptr;
        decltype(&pa_context_errno) contextErrno = nullptr;
        decltype(&pa_context_disconnect) contextDisconnect = nullptr;
        decltype(&pa_context_unref) contextUnref = nullptr;
        decltype(&pa_stream_new) streamNew = nullptr;
        decltype(&pa_stream_connect_playback) streamConnect = nullptr;
        decltype(&pa_stream_get_state) streamState = nullptr;
        decltype(&pa_stream_set_write_callback) streamOnRequest = nullptr;
        decltype(&pa_stream_set_underflow_callback) streamOnUnderflow = nullptr;
        decltype(&pa_stream_writable_size) streamWritable = nullptr;
        decltype(&pa_stream_write) streamWrite = nullptr;
        decltype(&pa_stream_get_timing_info) streamTiming = nullptr;
        decltype(&pa_stream_update_timing_info) streamAskTiming = nullptr;
        decltype(&pa_operation_get_state) operationState = nullptr;
        decltype(&pa_operation_unref) operationUnref = nullptr;
        decltype(&pa_stream_disconnect) streamDisconnect = nullptr;
        decltype(&pa_stream_unref) streamUnref = nullptr;
        decltype(&pa_strerror) strerror = nullptr;

        // The library, or nullptr when it is not installed. Loaded once and kept.
        static const PulseLibrary* get()
        {
            static const std::optional<PulseLibrary> library = load();
            return library ? &*library : nullptr;
        }

    private:
        static std::optional<PulseLibrary> load()
        {
            LoadedLibrary library("libpulse.so.0");
            PulseLibrary l;
            const auto bind
                = [&](auto& function, const char* name) { library.bind(function, name); };
            bind(l.mainloopNew, "pa_mainloop_new");
            bind(l.mainloopFree, "pa_mainloop_free");
            bind(l.mainloopApi, "pa_mainloop_get_api");
            bind(l.mainloopPrepare, "pa_mainloop_prepare");
            bind(l.mainloopPoll, "pa_mainloop_poll");
            bind(l.mainloopDispatch, "pa_mainloop_dispatch");
            bind(l.mainloopWakeup, "pa_mainloop_wakeup");
            bind(l.contextNew, "pa_context_new");
            bind(l.contextConnect, "pa_context_connect");
            bind(l.contextState, "pa_context_get_state");
            bind(l.contextErrno, "pa_context_errno");
            bind(l.contextDisconnect, "pa_context_disconnect");
            bind(l.contextUnref, "pa_context_unref");
            bind(l.streamNew, "pa_stream_new");
            bind(l.streamConnect, "pa_stream_connect_playback");
            bind(l.streamState, "pa_stream_get_state");
            bind(l.streamOnRequest, "pa_stream_set_write_callback");
            bind(l.streamOnUnderflow, "pa_stream_set_underflow_callback");
            bind(l.streamWritable, "pa_stream_writable_size");
            bind(l.streamWrite, "pa_stream_write");
            bind(l.streamTiming, "pa_stream_get_timing_info");
            bind(l.streamAskTiming, "pa_stream_update_timing_info");
            bind(l.operationState, "pa_operation_get_state");
            bind(l.operationUnref, "pa_operation_unref");
            bind(l.streamDisconnect, "pa_stream_disconnect");
            bind(l.streamUnref, "pa_stream_unref");
            bind(l.strerror, "pa_strerror");
            if (!library.complete())
                return std::nullopt;
            return l;
        }
    };

    // One stream to the audio server, on a main loop of the sound thread's own: the library
    // needs no thread of its own, and a server that stops answering holds up no call.
    class PulseSink final : public SoundSink {
    public:
        explicit PulseSink(std::function<void()> underflowed)
            : m_underflowed(std::move(underflowed))
        {
        }
        ~PulseSink() override { close(); }

        const char* name() const override { return "PulseAudio"; }

        SinkOpen open(std::string& error) override
        {
            close();
            const SinkOpen opened = connect(error);
            if (opened != SinkOpen::open)
                close();
            return opened;
        }

        // By the server's own answers, not by the library's clock: that one runs on while a
        // server that has just taken the stream plays nothing yet, then holds still while it
        // does, and so tells neither when the server plays nor whether it still answers.
        std::uint64_t heard() override
        {
            m_heard = std::max(m_heard, m_position.heard(std::chrono::steady_clock::now()));
            return m_heard;
        }

        std::uint64_t replaceable() override
        {
            // One more answer, fresh, narrows the estimate; a server too slow to give it in time
            // is judged by the answers it gave before, carried forward.
            std::string error;
            askTiming();
            runUntil([this] { return m_timingAnswered; }, error, kFreshTimingLimit);
            return m_position.replaceable(std::chrono::steady_clock::now());
        }

        std::size_t wanted() override
        {
            const std::size_t bytes = m_pulse->streamWritable(m_stream);
            return bytes == static_cast<std::size_t>(-1) ? 0 : bytes / kBytesPerSample;
        }

        bool write(
            std::uint64_t at, std::span<const std::int16_t> samples, std::string& error) override
        {
            const bool over = at != m_written;
            if (m_pulse->streamWrite(m_stream, samples.data(), samples.size_bytes(), nullptr,
                    over ? static_cast<std::int64_t>(at * kBytesPerSample) : 0,
                    over ? PA_SEEK_ABSOLUTE : PA_SEEK_RELATIVE)
                < 0) {
                error = m_pulse->strerror(m_pulse->contextErrno(m_context));
                return false;
            }
            m_written = at + samples.size();
            // The library only queues what is written, and the main loop sends it. Samples
            // written over the queue must reach the server before it takes the first of them,
            // a few milliseconds from now: they are sent at once, not after whatever the sound
            // thread does next.
            if (over && !iterate(milliseconds::zero(), error))
                return false;
            return true;
        }

        bool wait(milliseconds timeout, std::string& error) override
        {
            // Woken for the next question to the server, if nothing comes before.
            const auto untilAsked = std::chrono::duration_cast<milliseconds>(
                m_lastTiming + kTimingEvery - std::chrono::steady_clock::now());
            timeout = std::clamp(untilAsked + milliseconds(1), milliseconds::zero(), timeout);
            if (!iterate(timeout, error))
                return false;
            // Only the connection's or the stream's end loses it. A server that stopped
            // answering (stopped, or hung) keeps both, and plays on from the queue when it goes
            // on.
            if (lost()) {
                error = m_pulse->strerror(m_pulse->contextErrno(m_context));
                return false;
            }
            if (std::chrono::steady_clock::now() - m_lastTiming >= kTimingEvery)
                askTiming();
            return true;
        }

        bool answering() override
        {
            return std::chrono::steady_clock::now() - m_lastAnswer < kConnectLimit;
        }

        void wake() override
        {
            const std::lock_guard lock(m_loopMutex);
            if (m_loop)
                m_pulse->mainloopWakeup(m_loop);
        }

        void close() override
        {
            if (m_stream) {
                m_pulse->streamDisconnect(m_stream);
                m_pulse->streamUnref(m_stream);
                m_stream = nullptr;
            }
            if (m_context) {
                m_pulse->contextDisconnect(m_context);
                m_pulse->contextUnref(m_context);
                m_context = nullptr;
            }
            const std::lock_guard lock(m_loopMutex);
            if (m_loop) {
                m_pulse->mainloopFree(m_loop);
                m_loop = nullptr;
            }
            m_written = 0;
            m_heard = 0;
            m_timingAnswered = true;
            m_position.clear();
        }

    private:
        // Loads the library, connects and opens the stream; leaves what it made for close().
        SinkOpen connect(std::string& error)
        {
            m_pulse = PulseLibrary::get();
            if (!m_pulse) {
                error = "no PulseAudio client library, libpulse.so.0";
                return SinkOpen::absent;
            }
            if (!start(error)) {
                // Refused: no server listens where the client settings say.
                return m_context && m_pulse->contextErrno(m_context) == PA_ERR_CONNECTIONREFUSED
                    ? SinkOpen::absent
                    : SinkOpen::failed;
            }
            return SinkOpen::open;
        }

        bool start(std::string& error)
        {
            {
                const std::lock_guard lock(m_loopMutex);
                m_loop = m_pulse->mainloopNew();
            }
            if (m_loop)
                m_context = m_pulse->contextNew(m_pulse->mainloopApi(m_loop), "Vexo alarm");
            if (!m_context) {
                error = "cannot start the PulseAudio client";
                return false;
            }
            // Never a server of our own: one the user does not run is one the user does not want.
            if (m_pulse->contextConnect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
                error = m_pulse->strerror(m_pulse->contextErrno(m_context));
                return false;
            }
            if (!runUntil([this] { return contextReady(); }, error))
                return false;
            const pa_sample_spec spec { PA_SAMPLE_S16LE, kToneSampleRate, 1 };
            m_stream = m_pulse->streamNew(m_context, "alarm tone", &spec, nullptr);
            if (!m_stream) {
                error = m_pulse->strerror(m_pulse->contextErrno(m_context));
                return false;
            }
            const pa_buffer_attr buffer {
                .maxlength = static_cast<std::uint32_t>(-1),
                .tlength = kAheadMs * kBytesPerMs,
                .prebuf = kStartMs * kBytesPerMs,
                .minreq = kRefillMs * kBytesPerMs,
                .fragsize = static_cast<std::uint32_t>(-1),
            };
            const auto flags = PA_STREAM_NOFLAGS;
            m_pulse->streamOnRequest(m_stream, &PulseSink::requested, this);
            if (m_underflowed)
                m_pulse->streamOnUnderflow(m_stream, &PulseSink::underflow, this);
            if (m_pulse->streamConnect(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
                error = m_pulse->strerror(m_pulse->contextErrno(m_context));
                return false;
            }
            if (!runUntil([this] { return streamReady(); }, error))
                return false;
            m_lastAnswer = std::chrono::steady_clock::now();
            // A change right after the open has an answer to go by.
            askTiming();
            return runUntil([this] { return m_position.known(); }, error);
        }

        // Asks the server where it stands in the stream; m_timingAnswered tells when it has.
        void askTiming()
        {
            m_lastTiming = std::chrono::steady_clock::now();
            // One question at a time: a stopped server would otherwise find ten a second waiting
            // for it.
            if (!m_timingAnswered)
                return;
            m_timingAnswered = false;
            pa_operation* asked = m_pulse->streamAskTiming(
                m_stream,
                [](pa_stream*, int success, void* self) {
                    auto* sink = static_cast<PulseSink*>(self);
                    sink->m_timingAnswered = true;
                    if (success)
                        sink->noteTiming();
                },
                this);
            if (asked)
                m_pulse->operationUnref(asked);
            else
                m_timingAnswered = true;
        }

        // Keeps where the server stood in the stream, and when, from the answer just come.
        void noteTiming()
        {
            const pa_timing_info* timing = m_pulse->streamTiming(m_stream);
            if (!timing || timing->read_index_corrupt || timing->read_index < 0)
                return;
            // The server stamps its answer with its wall clock; how long ago that was is
            // measured on the same clock, and carried over to the steady one.
            using namespace std::chrono;
            const auto stamped = system_clock::time_point(
                seconds(timing->timestamp.tv_sec) + microseconds(timing->timestamp.tv_usec));
            const auto now = steady_clock::now();
            const auto ago = std::clamp<system_clock::duration>(
                system_clock::now() - stamped, system_clock::duration::zero(), kConnectLimit);
            m_lastAnswer = now;
            m_position.answered(static_cast<std::uint64_t>(timing->read_index) / kBytesPerSample,
                timing->playing != 0, now - duration_cast<steady_clock::duration>(ago),
                microseconds(timing->transport_usec), microseconds(timing->sink_usec));
        }

        // The server asks for samples as it plays them, every kRefillMs or so.
        static void requested(pa_stream*, std::size_t, void* self)
        {
            static_cast<PulseSink*>(self)->m_lastAnswer = std::chrono::steady_clock::now();
        }

        // The server ran out of samples to play: the tone broke up.
        static void underflow(pa_stream*, void* self)
        {
            static_cast<PulseSink*>(self)->m_underflowed();
        }

        bool contextReady() const { return m_pulse->contextState(m_context) == PA_CONTEXT_READY; }
        bool lost() const
        {
            const pa_context_state_t context = m_pulse->contextState(m_context);
            const pa_stream_state_t stream = m_pulse->streamState(m_stream);
            return context == PA_CONTEXT_FAILED || context == PA_CONTEXT_TERMINATED
                || stream == PA_STREAM_FAILED || stream == PA_STREAM_TERMINATED;
        }
        bool streamReady() const
        {
            return m_pulse->contextState(m_context) == PA_CONTEXT_READY
                && m_pulse->streamState(m_stream) == PA_STREAM_READY;
        }

        // Runs the main loop until ready() holds; false with the reason when the connection
        // fails or the server does not answer within kConnectLimit.
        template <typename Ready>
        bool runUntil(Ready ready, std::string& error, milliseconds limit = kConnectLimit)
        {
            const auto deadline = std::chrono::steady_clock::now() + limit;
            while (!ready()) {
                const pa_context_state_t state = m_pulse->contextState(m_context);
                if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED
                    || (m_stream
                        && (m_pulse->streamState(m_stream) == PA_STREAM_FAILED
                            || m_pulse->streamState(m_stream) == PA_STREAM_TERMINATED))) {
                    error = m_pulse->strerror(m_pulse->contextErrno(m_context));
                    return false;
                }
                const auto left = std::chrono::duration_cast<milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left <= milliseconds::zero()) {
                    error = "no answer within a second";
                    return false;
                }
                if (!iterate(left, error))
                    return false;
            }
            return true;
        }

        // One pass of the main loop: waits at most timeout for the server, then handles what
        // came.
        bool iterate(milliseconds timeout, std::string& error)
        {
            if (m_pulse->mainloopPrepare(m_loop, static_cast<int>(timeout.count() * 1000)) < 0
                || m_pulse->mainloopPoll(m_loop) < 0 || m_pulse->mainloopDispatch(m_loop) < 0) {
                error = "the client's main loop failed";
                return false;
            }
            return true;
        }

        const PulseLibrary* m_pulse = nullptr;
        // Guards the loop's lifetime against wake() from another thread.
        std::mutex m_loopMutex;
        pa_mainloop* m_loop = nullptr;
        pa_context* m_context = nullptr;
        pa_stream* m_stream = nullptr;
        std::uint64_t m_written = 0;
        std::uint64_t m_heard = 0;
        // When the server last said anything: a request for samples, or where it stands.
        std::chrono::steady_clock::time_point m_lastAnswer;
        std::chrono::steady_clock::time_point m_lastTiming;
        bool m_timingAnswered = true;
        ServerPosition m_position;
        std::function<void()> m_underflowed;
    };

} // namespace

std::unique_ptr<SoundSink> makePulseSink(std::function<void()> underflowed)
{
    return std::make_unique<PulseSink>(std::move(underflowed));
}

} // namespace vexo
