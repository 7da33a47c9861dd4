// Waitress commands: a click on an action target becomes walk there, turn toward it, use it
// with a hand; the play screen runs pending commands one after the other (start, then isDone
// asked from the next frame on).
#pragma once

#include "orv2/refcount.h"

class PlayMode;
class IActionTarget;

class IWaitressCommand : public ORV::RefCountedObject {
public:
    virtual void start(PlayMode* pMode) = 0;
    virtual bool isDone(PlayMode* pMode) = 0;
};

// Walks a path to the point; done when she is not walking, no arrow key is held and no path
// walk goes on.
class CmdWalk : public IWaitressCommand {
public:
    CmdWalk(int nX, int nY) : m_nX(nX), m_nY(nY) {}
    void start(PlayMode* pMode) override;
    bool isDone(PlayMode* pMode) override;

    int m_nX, m_nY; // target point
};

// Stands facing the heading; done at once.
class CmdSetHeading : public IWaitressCommand {
public:
    explicit CmdSetHeading(int nHeading) : m_nHeading(nHeading) {}
    void start(PlayMode* pMode) override;
    bool isDone(PlayMode* pMode) override { return true; }

    int m_nHeading; // 0..3
};

// The play screen chooses the hand and starts the action; done when she is not using this
// command's hand.
class CmdUseTarget : public IWaitressCommand {
public:
    CmdUseTarget(int nHand, ORV::SmartPtr<IActionTarget> pTarget);
    ~CmdUseTarget() override;
    void start(PlayMode* pMode) override;
    bool isDone(PlayMode* pMode) override;

    int m_nHand;                            // H_LEFT or H_RIGHT
    ORV::SmartPtr<IActionTarget> m_pTarget; // held while the command exists
};
