// The trace stack, its snapshots and the exception classes of the foundation library.
//
// Every traced function starts with ORV_TRACE("Class::method"): a scope object pushes a frame
// (name, source file, line, an empty argument text) and pops it when the function is left,
// also by an exception. Each thread has its own stack, so code running on the audio thread
// never disturbs the main thread's frames. Exceptions take a snapshot of the stack when made.
#pragma once

#include <cstddef>

namespace ORV {

// Frames the trace stack stores; deeper pushes are counted but not stored.
constexpr int kTraceStackSize = 2048;
// Bytes of a frame's argument text, terminating NUL included.
constexpr int kTraceArgSize = 256;

// Function names are stored scrambled so that a binary's trace texts don't read as plain
// strings: every byte of an ASCII name is XORed with a key that has its high bit set, so no
// scrambled byte is NUL. revealTraceName undoes it.
constexpr unsigned char traceNameKey(std::size_t nIdx) {
    return static_cast<unsigned char>(0x80u | ((nIdx * 37u + 11u) & 0x7Fu));
}

// A function name scrambled at compile time; lives in static storage of the traced function.
template <std::size_t N>
struct TraceName {
    char text[N];
    constexpr TraceName(const char (&sName)[N]) : text{} {
        for (std::size_t i = 0; i + 1 < N; ++i) {
            text[i] = static_cast<char>(static_cast<unsigned char>(sName[i]) ^ traceNameKey(i));
        }
        text[N - 1] = 0;
    }
};

// Writes the plain form of a scrambled name into pBuf (at most nBufSize bytes, always
// terminated) and returns pBuf.
char* revealTraceName(const char* pScrambled, char* pBuf, int nBufSize);

// Pushes one frame for its lifetime. Holds nothing of its own.
class TraceScope {
public:
    TraceScope(const char* pName, const char* pFile, int nLine);
    ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
};

// Copies text into the current frame's argument text, cut to 255 characters.
void setTraceArg(const char* pText);
// Appends text to the current frame's argument text; the whole stays cut to 255 characters.
void appendTraceArg(const char* pText);
// Empties the current frame's argument text.
void clearTraceArg();
// Number of live frames of this thread's stack (may exceed kTraceStackSize).
int getTraceDepth();

// A deep copy of the trace stack at one moment: frame 0 is the outermost, count - 1 the
// innermost. Names and files point to static texts; argument texts are owned copies.
class StackTrace {
public:
    // Snapshot of the live stack of the calling thread.
    StackTrace();
    StackTrace(const StackTrace& other);
    StackTrace& operator=(const StackTrace& other);
    ~StackTrace();

    // Name of frame i as stored, with "$" before it when the frame's flag is set (the name is
    // scrambled); "" when i is out of range. Returns a per-thread 1024-byte buffer that the
    // next call overwrites.
    const char* getFrameName(int i) const;
    // Readable name of frame i for log dumps (unscrambled, no "$"); same buffer rules.
    const char* getPlainFrameName(int i) const;

    int getCount() const { return m_nCount; }
    const char* getFile(int i) const { return m_pFiles[i]; }
    const char* getArg(int i) const { return m_pArgs[i]; }
    int getLine(int i) const { return m_pLines[i]; }
    unsigned char getFlag(int i) const { return m_pFlags[i]; }

private:
    void copyFrom(const StackTrace& other);
    // Makes room for nCount frames (nothing for 0 or less); the arrays must be empty.
    void allocate(int nCount);
    void setFrame(int i, const char* pName, const char* pFile, int nLine, unsigned char nFlag,
                  const char* pArg);
    void release();

    const char** m_pNames;   // frame names, shared static texts
    const char** m_pFiles;   // source files, shared static texts
    char** m_pArgs;          // owned copies of the argument texts
    unsigned char* m_pFlags; // 1 when the name is scrambled
    int* m_pLines;           // source lines of the frames
    int m_nCount;            // number of frames
};

// The base of every error of the system: a message, the source file and line of the throw,
// and the trace stack as it stood when the exception was made.
class Exception {
public:
    Exception(const char* pFile, int nLine, const char* pMessage);
    // Takes a fresh snapshot of the live stack; copies message, file and line.
    Exception(const Exception& other);
    Exception& operator=(const Exception&) = delete;
    virtual ~Exception();

    virtual const char* getClassName() const { return "Exception"; }
    virtual const char* getMessage() const { return m_pMessage; }
    virtual void setMessage(const char* pMessage);
    virtual const char* getFile() const { return m_pFile; }
    virtual int getLine() const { return m_nLine; }

    const StackTrace& getTrace() const { return m_trace; }

private:
    StackTrace m_trace; // the stack when the exception was made
    char* m_pMessage;   // owned message text
    char* m_pFile;      // owned copy of the source file path of the throw
    int m_nLine;        // source line of the throw
};

// Called by every Exception constructor after the message, file and line are stored (the
// exception log installs one); null when nothing listens.
using ExceptionHook = void (*)(const Exception& e);
void setExceptionHook(ExceptionHook pHook);

#define ORV_DECLARE_EXCEPTION(Name)                                                                          \
    class Name : public Exception {                                                                          \
    public:                                                                                                  \
        Name(const char* pFile, int nLine, const char* pMessage) : Exception(pFile, nLine, pMessage) {}      \
        Name(const Name& other) = default;                                                                   \
        const char* getClassName() const override { return #Name; }                                          \
    }

ORV_DECLARE_EXCEPTION(BadParmException);
ORV_DECLARE_EXCEPTION(AssertFailException);
ORV_DECLARE_EXCEPTION(FatalErrorException);
ORV_DECLARE_EXCEPTION(BadStreamFormatException);
ORV_DECLARE_EXCEPTION(FileAccessException);
ORV_DECLARE_EXCEPTION(ResourceException);
ORV_DECLARE_EXCEPTION(BadStateException);

} // namespace ORV

// One statement at the head of a traced function. Its names carry the line number, so a traced
// block or lambda inside a traced function declares names of its own instead of shadowing.
#define ORV_TRACE(name) ORV_TRACE_AT_LINE(name, __LINE__)
#define ORV_TRACE_AT_LINE(name, line) ORV_TRACE_PASTE(name, line) // expands __LINE__ first
#define ORV_TRACE_PASTE(name, line) ORV_TRACE_NAMED(name, orvTraceName_##line, orvTraceScope_##line)
#define ORV_TRACE_NAMED(name, nameVar, scopeVar)                                                             \
    static constexpr ::ORV::TraceName<sizeof(name)> nameVar{name};                                           \
    ::ORV::TraceScope scopeVar(nameVar.text, __FILE__, __LINE__)

// Throws ExceptionClass with the source position of the throw site.
#define ORV_THROW(ExceptionClass, message) throw ExceptionClass(__FILE__, __LINE__, (message))

// Assertions stay active in every build and throw instead of aborting.
#define ORV_ASSERT(expr)                                                                                     \
    do {                                                                                                     \
        if (!(expr)) {                                                                                       \
            throw ::ORV::AssertFailException(__FILE__, __LINE__, "Assertion failed : " #expr);               \
        }                                                                                                    \
    } while (0)
