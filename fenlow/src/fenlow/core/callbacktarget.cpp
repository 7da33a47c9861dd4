/*
 * Holds one receiver and two integers, and delivers them by a direct call on request.
 */
#include "fenlow/core/callbacktarget.h"

#include "orv2/error.h"

void CallbackTrigger::get(ICallbackTarget*& pTarget, int& nId, int& nData) {
    ORV_TRACE("CallbackTrigger::get");
    pTarget = m_pTarget;
    nId = m_nId;
    nData = m_nData;
}

void CallbackTrigger::set(ICallbackTarget* pTarget, int nId, int nData) {
    ORV_TRACE("CallbackTrigger::set");
    m_pTarget = pTarget;
    m_nId = nId;
    m_nData = nData;
}

bool CallbackTrigger::trigger() {
    ORV_TRACE("CallbackTrigger::trigger");
    ICallbackTarget* pTarget = m_pTarget;
    if (pTarget == nullptr) {
        return false;
    }
    // Nothing here reads a member once the callback returns, because the receiver may remove this
    // trigger meanwhile.
    pTarget->callback(m_nId, m_nData);
    return true;
}
