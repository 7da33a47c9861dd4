// Stands in for the desktop's URL opener while it lives: every target that openURL hands on is
// recorded and answered with the chosen result, and nothing is ever launched. The default
// opener comes back when it goes. One at a time.
#pragma once

#include <string>
#include <vector>

namespace qoxtest {

class RecordingOpener {
public:
    RecordingOpener();
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    std::vector<std::string> m_opened; // targets handed on, in order
    bool m_bResult = true;             // what the hand-off answers
};

} // namespace qoxtest
