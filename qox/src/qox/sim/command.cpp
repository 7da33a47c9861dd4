/*
 * Passes each command on to the play screen or its waitress: start sets the action off, and isDone
 * asks for the current state anew, so a command keeps no progress of its own.
 */
#include "qox/sim/command.h"

#include "qox/sim/actionspot.h"
#include "qox/sim/playmode.h"
#include "qox/sim/waitress.h"

void CmdWalk::start(PlayMode* pMode) {
    if (!pMode->startWalk(m_nX, m_nY)) {
        // The turn and the use that follow would act from afar.
        pMode->abandonCommands();
    }
}

bool CmdWalk::isDone(PlayMode* pMode) {
    return !pMode->getPlayState()->m_pWaitress->isWalking() && !pMode->isArrowKeyHeld() &&
           !pMode->isPathWalking();
}

void CmdSetHeading::start(PlayMode* pMode) {
    pMode->getPlayState()->m_pWaitress->standFacing(m_nHeading);
}

CmdUseTarget::CmdUseTarget(int nHand, ORV::SmartPtr<IActionTarget> pTarget)
    : m_nHand(nHand), m_pTarget(pTarget) {}

CmdUseTarget::~CmdUseTarget() {}

void CmdUseTarget::start(PlayMode* pMode) {
    pMode->useTarget(m_nHand, m_pTarget);
}

bool CmdUseTarget::isDone(PlayMode* pMode) {
    // Only this hand counts; the other may still be busy when the next command starts.
    return !pMode->getPlayState()->m_pWaitress->isUsingHand(m_nHand);
}
