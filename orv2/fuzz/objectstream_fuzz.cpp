// Reads persisted containers from an object stream made of arbitrary bytes: the header, then a
// sequence of List<String>, List<int>, List<bool>, lists of object pointers and
// Hash<String, String>, in current and older forms, as the input chooses. Reading either
// succeeds or throws one of the library's exceptions; a table read must persist and read back
// to the same pairs. Leaks and double frees are caught by the sanitizers.
#include "fuzz_support.h"
#include "orv2/hash_impl.h"
#include "orv2/list_impl.h"
#include "orv2/memstream.h"
#include "orv2/stream.h"

#include <cstdint>
#include <set>

using namespace ORV;
using qoxfuzz::check;

namespace {

// A persistable record for lists of pointers.
struct Record {
    int nValue = 0;
    String sName;
    void persistTo(ObjectStreamer& os) const {
        os.writeInt(nValue);
        os.writeString(sName);
    }
    void persistFrom(ObjectStreamer& os) {
        os.readInt(nValue);
        os.readString(sName);
    }
};

// The records read, each once (a list may hold one record several times).
std::set<Record*> g_records;

void checkHashRoundTrip(Hash<String, String>& h) {
    MemStream out;
    {
        ObjectStreamer os(&out, false);
        h.persistTo(os);
    }
    MemStream in(out.getData(), out.size());
    ObjectStreamer os(&in, false);
    Hash<String, String> back;
    back.persistFrom(os);
    List<String> lKeys = h.getKeys();
    check(back.getKeys().getLength() == lKeys.getLength());
    for (int i = 0; i < lKeys.getLength(); ++i) {
        check(back.hasKey(lKeys[i]) && back.get(lKeys[i]) == h.get(lKeys[i]));
    }
}

void readOne(ObjectStreamer& os, unsigned char nOp) {
    switch (nOp % 6) {
    case 0: {
        List<String> l;
        l.persistFrom(os);
        break;
    }
    case 1: {
        List<int> l;
        l.persistFrom(os);
        break;
    }
    case 2: {
        List<bool> l;
        l.persistFrom(os);
        break;
    }
    case 3: {
        List<Record*> l;
        try {
            l.persistFrom(os);
        } catch (...) {
            for (int i = 0; i < l.getLength(); ++i) {
                g_records.insert(l[i]);
            }
            throw;
        }
        for (int i = 0; i < l.getLength(); ++i) {
            g_records.insert(l[i]);
        }
        break;
    }
    case 4: {
        // An object by value holding a list, as the older table forms store theirs.
        List<String> l;
        readObject(os, l);
        break;
    }
    default: {
        Hash<String, String> h;
        h.persistFrom(os);
        checkHashRoundTrip(h);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 2 || nSize > 65536) {
        return 0;
    }
    // First byte: byte order and the first container's kind; the rest is the object stream.
    bool bLittleEndian = (pData[0] & 0x80) == 0;
    MemStream in(pData + 1, static_cast<int>(nSize - 1));
    in.setLittleEndian(bLittleEndian);
    try {
        ObjectStreamer os(&in, false);
        unsigned char nOp = pData[0];
        while (in.tell() < in.size()) {
            readOne(os, nOp);
            if (in.tell() < in.size()) {
                os.readByte(nOp);
            }
        }
    } catch (const Exception&) {
        // Bad or short data, a wrong header, a dangling reference: the expected ways out.
    }
    for (Record* p : g_records) {
        delete p;
    }
    g_records.clear();
    return 0;
}
