/*
 * Passes opened targets to the living recorder through a file-level pointer, because the callback
 * receives nothing but the target and so cannot name its object.
 */
#include "support/recording_opener.h"

#include "fenlow/app/links.h"

namespace qoxtest {

namespace {

RecordingOpener* s_pCurrent = nullptr;

bool record(const char* pTarget) {
    s_pCurrent->m_opened.push_back(pTarget);
    return s_pCurrent->m_bResult;
}

} // namespace

RecordingOpener::RecordingOpener() {
    s_pCurrent = this;
    setURLOpener(record);
}

RecordingOpener::~RecordingOpener() {
    setURLOpener(nullptr);
    s_pCurrent = nullptr;
}

} // namespace qoxtest
