// Walking the live trace stack without copying it, for code that may not allocate: a
// crash-signal handler writing the stack into the log. (StackTrace takes a copy instead.)
#pragma once

namespace ORV {

// One stored frame of the live trace stack for visitLiveTrace: its index (0 the outermost),
// the number of stored frames, the readable function name, the source file, the line and the
// argument text.
using TraceFrameVisitor = void (*)(void* pContext, int nIndex, int nCount, const char* pName,
                                   const char* pFile, int nLine, const char* pArg);

// Hands every stored frame of the calling thread's live stack to fnVisit, outermost first. It
// allocates nothing and only reads the stack (names are revealed into a buffer on its own
// stack), so a crash-signal handler may call it.
void visitLiveTrace(TraceFrameVisitor fnVisit, void* pContext);

} // namespace ORV
