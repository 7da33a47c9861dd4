"""Where a looping track first repeats itself, as heard: the largest normalised cross-correlation
between a window of the track and the same length of the looping playback that follows it
MIN_LAG to MAX_LAG seconds later. An exact repeat scores 1; a window is taken every HOP seconds
over one whole pass.

Usage: music_repeats.py PCM RATE [WINDOW MAX_LAG]
  PCM: mono signed 16-bit little-endian samples at RATE per second (the decoded track).
Prints "<largest correlation> <window start s> <lag s>".

The signal is averaged down by four first: what repeats in the full band repeats there too."""
import sys

import numpy as np

HOP = 2.0
MIN_LAG = 1.0


def largest_repeat(x, rate, window, max_lag):
    n = len(x)
    w_len = int(window * rate)
    lags = int(max_lag * rate)
    # The playback: the track again and again, long enough for the last window's lags.
    stream = np.tile(x, (n + lags + w_len) // n + 2)[:n + lags + w_len]
    energy = np.concatenate([[0.0], np.cumsum(stream ** 2)])
    size = 1 << int(np.ceil(np.log2(lags + 2 * w_len)))
    best = (0.0, 0.0, 0.0)
    for start in range(0, n, int(HOP * rate)):
        w = stream[start:start + w_len]
        ahead = stream[start:start + lags + w_len]
        # dot[l] = sum of w[t] * ahead[l + t], for every lag l up to max_lag.
        dot = np.fft.irfft(np.conj(np.fft.rfft(w, size)) * np.fft.rfft(ahead, size), size)[:lags + 1]
        seg = energy[start + w_len:start + w_len + lags + 1] - energy[start:start + lags + 1]
        corr = dot / (np.sqrt(np.maximum(seg, 0) * np.dot(w, w)) + 1e-12)
        corr[:int(MIN_LAG * rate)] = -1.0
        lag = int(np.argmax(corr))
        if corr[lag] > best[0]:
            best = (float(corr[lag]), start / rate, lag / rate)
    return best


def main(argv):
    pcm = np.fromfile(argv[1], dtype="<i2").astype(np.float64) / 32768.0
    rate = float(argv[2])
    window = float(argv[3]) if len(argv) > 3 else 8.0
    max_lag = float(argv[4]) if len(argv) > 4 else 90.0
    pcm = pcm[:len(pcm) // 4 * 4].reshape(-1, 4).mean(axis=1)
    print("%.4f %.2f %.2f" % largest_repeat(pcm, rate / 4, window, max_lag))


if __name__ == "__main__":
    main(sys.argv)
