// The engine's notification path from a control, dialog or sprite controller to the screen that
// owns it: ICallbackTarget receives a call with two integers (an id and a data value whose
// meaning sender and receiver agree on); CallbackTrigger is the sending half that remembers a
// target and the two values and fires them on request.
//
// A trigger does not own its target: the target (in practice the mode that owns the control)
// must outlive the trigger's last use. The callback runs synchronously inside trigger(), and
// the receiver may end its mode or remove the sender during it. Main thread only.
#pragma once

class ICallbackTarget {
public:
    virtual ~ICallbackTarget() {}
    // The notification; callers ignore the result.
    virtual int callback(int nId, int nData) = 0;
};

class CallbackTrigger {
public:
    // No target; id and data 0 until set.
    CallbackTrigger() : m_pTarget(nullptr), m_nId(0), m_nData(0) {}
    virtual ~CallbackTrigger() {}

    // Copies the three values out.
    virtual void get(ICallbackTarget*& pTarget, int& nId, int& nData);
    virtual void set(ICallbackTarget* pTarget, int nId, int nData);
    virtual ICallbackTarget* getTarget() { return m_pTarget; }
    // -1 is the edit box's "no id set".
    virtual int getId() { return m_nId; }
    virtual int getData() { return m_nData; }
    virtual void setTarget(ICallbackTarget* pTarget) { m_pTarget = pTarget; }
    virtual void setId(int nId) { m_nId = nId; }
    virtual void setData(int nData) { m_nData = nData; }
    // Without a target: false and nothing. With one: its callback with the id and data as they
    // are now, then true.
    virtual bool trigger();

private:
    ICallbackTarget* m_pTarget; // who is notified; not owned, may be null
    int m_nId;                  // first value passed
    int m_nData;                // second value passed
};
