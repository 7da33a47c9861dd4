/*
 * Moves numbers and text as bytes over an abstract byte stream, and keeps the registry that links
 * objects to ids while an object graph is saved or loaded. The typed readers of Stream go through
 * readExact, which throws when data runs short, while the writers report failure through their
 * bool result. ObjectStreamer sits on top: its constructor settles the direction from the stream's
 * mode and writes or checks the header first, so it must be built before any payload moves. Its
 * primitives then forward to the Stream, and values must be read back in the order and with the
 * types used for writing.
 */
#include "orv2/stream.h"

#include "orv2/hash_impl.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ORV {

namespace {

// Tag of the current string form: type 2 (String) in the low nibble, version 1 in the high one.
const unsigned char kStringTag = 0x12;
// First byte of the older tagged forms; 'r' 't' 'S' follow for strings.
const unsigned char kOldFormTag = 0x01;
// Strings are read in pieces of at most this many bytes, so a damaged length costs no more
// memory than the data that really arrives.
const int kStringChunk = 65536;
// A 32-bit value takes at most five 7-bit groups.
const int kMaxVarIntBytes = 5;

// Mirrors the bytes in place, so 12 34 56 78 becomes 78 56 34 12. With an odd count the middle
// byte stays where it is. A second call restores the input, which lets reading and writing share
// the same conversion.
void swapBytes(unsigned char* pBytes, int nCount) {
    for (int i = 0; i < nCount / 2; ++i) {
        unsigned char c = pBytes[i];
        pBytes[i] = pBytes[nCount - 1 - i];
        pBytes[nCount - 1 - i] = c;
    }
}

// Looks at the first byte in memory of a short holding 1: it is 1 when the low byte comes first
// and 0 when the high byte does.
bool hostIsLittleEndian() {
    const unsigned short nProbe = 1;
    unsigned char c = 0;
    std::memcpy(&c, &nProbe, 1);
    return c == 1;
}

// Converts between host order and the stream's order for a 16- or 32-bit integer.
void toStreamOrder(unsigned char* pBytes, int nCount, bool bLittleEndian) {
    // Swaps only when the two orders differ; two big-endian sides need no more work than two
    // little-endian ones.
    if (bLittleEndian != hostIsLittleEndian()) {
        swapBytes(pBytes, nCount);
    }
}

// Floats are stored as on a little-endian host whatever the stream's flag.
void toLittleEndianHost(unsigned char* pBytes, int nCount) {
    if (!hostIsLittleEndian()) {
        swapBytes(pBytes, nCount);
    }
}

// Reads until nCount bytes arrived or a read gives nothing; returns the number read.
int readUpTo(Stream& stream, int nCount, unsigned char* pBuffer) {
    int nHave = 0;
    while (nHave < nCount) {
        int nGot = stream.read(nCount - nHave, pBuffer + nHave);
        // A single read may deliver less than asked, so only zero or a negative result ends the
        // loop. Leaving before the addition keeps a negative result out of the count.
        if (nGot <= 0) {
            break;
        }
        nHave += nGot;
    }
    return nHave;
}

} // namespace

// The flag governs the fixed 16- and 32-bit integers only. Both ends must use the same setting,
// because nothing here stores it in the stream.
Stream::Stream() : m_bLittleEndian(true) {}

Stream::~Stream() {}

// Fills pBuffer completely or throws; pWho names the public method in the message. On a shortage
// the bytes that did arrive are already in pBuffer, and nothing here puts them back into the
// stream.
void Stream::readExact(int nCount, void* pBuffer, const char* pWho) {
    int nGot = readUpTo(*this, nCount, static_cast<unsigned char*>(pBuffer));
    if (nGot < nCount) {
        ORV_THROW(
            BadStreamFormatException,
            String::format("%s : unexpected end of stream (%d of %d bytes)\n", pWho, nGot, nCount).c_str());
    }
}

void Stream::readFully(int nCount, void* pBuffer) {
    ORV_TRACE("Stream::readFully");
    readExact(nCount, pBuffer, "Stream::readFully");
}

int Stream::readInt32() {
    ORV_TRACE("Stream::readInt32");
    unsigned char pBytes[4];
    readExact(4, pBytes, "Stream::readInt32");
    toStreamOrder(pBytes, 4, m_bLittleEndian);
    // The value is assembled through memcpy because a byte array need not be aligned for an int,
    // and reading it through a cast pointer would break the aliasing rules.
    int nValue = 0;
    std::memcpy(&nValue, pBytes, 4);
    return nValue;
}

bool Stream::writeInt32(int nValue) {
    ORV_TRACE("Stream::writeInt32");
    unsigned char pBytes[4];
    std::memcpy(pBytes, &nValue, 4);
    // Only the local copy is reordered, after the value has been split into bytes; readInt32
    // undoes the steps in reverse order.
    toStreamOrder(pBytes, 4, m_bLittleEndian);
    return write(4, pBytes) == 4;
}

short Stream::readInt16() {
    ORV_TRACE("Stream::readInt16");
    unsigned char pBytes[2];
    readExact(2, pBytes, "Stream::readInt16");
    toStreamOrder(pBytes, 2, m_bLittleEndian);
    short nValue = 0;
    std::memcpy(&nValue, pBytes, 2);
    return nValue;
}

bool Stream::writeInt16(short nValue) {
    ORV_TRACE("Stream::writeInt16");
    unsigned char pBytes[2];
    std::memcpy(pBytes, &nValue, 2);
    toStreamOrder(pBytes, 2, m_bLittleEndian);
    return write(2, pBytes) == 2;
}

char Stream::readByte() {
    ORV_TRACE("Stream::readByte");
    char c = 0;
    readExact(1, &c, "Stream::readByte");
    return c;
}

bool Stream::writeByte(char cValue) {
    ORV_TRACE("Stream::writeByte");
    return write(1, &cValue) == 1;
}

float Stream::readFloat() {
    ORV_TRACE("Stream::readFloat");
    unsigned char pBytes[4];
    readExact(4, pBytes, "Stream::readFloat");
    // Any reordering happens in the byte array, so a float object never holds a swapped bit
    // pattern.
    toLittleEndianHost(pBytes, 4);
    float fValue = 0;
    std::memcpy(&fValue, pBytes, 4);
    return fValue;
}

bool Stream::writeFloat(float fValue) {
    ORV_TRACE("Stream::writeFloat");
    unsigned char pBytes[4];
    std::memcpy(pBytes, &fValue, 4);
    toLittleEndianHost(pBytes, 4);
    return write(4, pBytes) == 4;
}

double Stream::readDouble() {
    ORV_TRACE("Stream::readDouble");
    unsigned char pBytes[8];
    readExact(8, pBytes, "Stream::readDouble");
    toLittleEndianHost(pBytes, 8);
    double fValue = 0;
    std::memcpy(&fValue, pBytes, 8);
    return fValue;
}

bool Stream::writeDouble(double fValue) {
    ORV_TRACE("Stream::writeDouble");
    unsigned char pBytes[8];
    std::memcpy(pBytes, &fValue, 8);
    toLittleEndianHost(pBytes, 8);
    return write(8, pBytes) == 8;
}

// Collects 7 bits per byte, lowest group first, until a byte without the top bit ends the number.
// For AC 02 the first byte gives 44 and the second 2 << 7 = 256, together 300. The result doesn't
// depend on the byte-order flag.
unsigned Stream::readVarUInt() {
    ORV_TRACE("Stream::readVarUInt");
    unsigned nValue = 0;
    for (int i = 0; i < kMaxVarIntBytes; ++i) {
        unsigned char c = 0;
        readExact(1, &c, "Stream::readVarUInt");
        // The fifth group is shifted by 28, so only its low four bits fit into 32; higher ones
        // fall out of the unsigned shift.
        nValue |= static_cast<unsigned>(c & 0x7F) << (7 * i);
        if ((c & 0x80) == 0) {
            return nValue;
        }
    }
    // Reached when the fifth byte still announces another one. The limit also keeps the shift
    // below the width of the type.
    ORV_THROW(BadStreamFormatException,
              "Stream::readVarUInt : variable-length integer longer than 5 bytes\n");
}

// The counterpart of readVarUInt: 300 gives 44 with the top bit set (AC), then 300 >> 7 = 2 as the
// last byte. Zero still writes one byte, because the test for the end follows the write. When
// false comes back, earlier groups may already be in the stream.
bool Stream::writeVarUInt(unsigned nValue) {
    ORV_TRACE("Stream::writeVarUInt");
    for (;;) {
        unsigned char c = static_cast<unsigned char>(nValue & 0x7F);
        if (nValue > 127) {
            c |= 0x80;
        }
        if (write(1, &c) != 1) {
            return false;
        }
        if (nValue < 128) {
            return true;
        }
        nValue >>= 7;
    }
}

int Stream::readVarInt() {
    ORV_TRACE("Stream::readVarInt");
    return static_cast<int>(readVarUInt());
}

// The sign isn't folded into the low bits, so every negative value has its top bit set and takes
// five bytes; -1 becomes FF FF FF FF 0F. Small non-negative values are the cheap case.
bool Stream::writeVarInt(int nValue) {
    ORV_TRACE("Stream::writeVarInt");
    return writeVarUInt(static_cast<unsigned>(nValue));
}

// Writes the bare characters, with neither length nor terminator, so readString can't read them
// back. A null s writes nothing and counts as success.
bool Stream::writeText(const char* s) {
    ORV_TRACE("Stream::writeText");
    if (s == nullptr) {
        return true;
    }
    int nLen = static_cast<int>(std::strlen(s));
    return write(nLen, s) == nLen;
}

// Layout: the tag byte, the length as a variable-length integer, then the characters without a
// terminator. "abc" becomes 12 03 61 62 63. A null s is stored as the empty text, so a reader
// can't tell the two apart.
bool Stream::writeString(const char* s) {
    ORV_TRACE("Stream::writeString");
    if (s == nullptr) {
        s = "";
    }
    unsigned char cTag = kStringTag;
    if (write(1, &cTag) != 1) {
        return false;
    }
    int nLen = static_cast<int>(std::strlen(s));
    writeVarInt(nLen);
    return write(nLen, s) == nLen;
}

// The first byte selects the form. The older form continues with three code bytes and a fixed
// 32-bit length, which follows the byte-order flag; the current one continues with a
// variable-length integer. Both then share the same length check and the same loop for the
// characters.
String Stream::readString() {
    ORV_TRACE("Stream::readString");
    unsigned char cTag = 0;
    readExact(1, &cTag, "Stream::readString");
    int nLen = 0;
    if (cTag == kOldFormTag) {
        unsigned char pCode[3];
        readExact(3, pCode, "Stream::readString");
        // The first code byte lands highest, whatever the host's order: 72 74 53 gives 0x727453,
        // the letters 'r', 't', 'S'.
        unsigned nGot =
            (static_cast<unsigned>(pCode[0]) << 16) | (static_cast<unsigned>(pCode[1]) << 8) | pCode[2];
        if (nGot != 0x727453) {
            ORV_THROW(
                BadStreamFormatException,
                String::format("Stream::readString : bad stream format : %08X, got %08X", 0x727453, nGot)
                    .c_str());
        }
        nLen = readInt32();
    } else {
        // The type is tested before the version, so the two failures stay distinct: 0x13 is no
        // string at all, while 0x22 is a string of an unknown version.
        if ((cTag & 0x0F) != (kStringTag & 0x0F)) {
            ORV_THROW(BadStreamFormatException, "Stream::readString : bad stream format\n");
        }
        if ((cTag >> 4) != (kStringTag >> 4)) {
            ORV_THROW(BadStreamFormatException, "Stream::readString : unknown format version\n");
        }
        nLen = readVarInt();
    }
    // A variable-length integer can decode to a negative int when its top bit is set, and the old
    // form can store one directly. Zero is valid and skips the loop.
    if (nLen < 0) {
        ORV_THROW(BadStreamFormatException,
                  String::format("Stream::readString : bad string length %d\n", nLen).c_str());
    }
    // Grow with the data that really arrives instead of trusting the stored length up front.
    std::vector<unsigned char> text;
    int nHave = 0;
    while (nHave < nLen) {
        // A length of 150000 is fetched as 65536, 65536 and 18928 bytes.
        int nPiece = nLen - nHave < kStringChunk ? nLen - nHave : kStringChunk;
        text.resize(static_cast<std::size_t>(nHave) + nPiece);
        // data() is taken anew for each piece because the resize above may have moved the buffer.
        int nGot = readUpTo(*this, nPiece, text.data() + nHave);
        nHave += nGot;
        if (nGot < nPiece) {
            ORV_THROW(BadStreamFormatException,
                      String::format("Stream::readString : unexpected end of stream (%d of %d bytes)\n",
                                     nHave, nLen)
                          .c_str());
        }
    }
    // String expects C text, so the terminator is added here; it also makes sure that data()
    // points to a real byte when the length is zero.
    text.push_back(0);
    return String(reinterpret_cast<const char*>(text.data()), nLen);
}

} // namespace ORV

// ---- ObjectStreamer ----

namespace ORV {

namespace {

// Header byte of the current object-stream form.
const char kObjectStreamVersion = 5;
// The older header: 26 bytes whose text up to the first NUL must be this.
const char* const kOldSignature = "\x01rtS";
const int kOldHeaderSize = 26;
const int kIdBuckets = 97;

// Turns an address into a number so that one table type can serve both directions: address to id
// while writing, id to address while reading.
unsigned long addressKey(const void* pObject) {
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(pObject));
}

// The number can be turned back into a pointer later because type_info objects live until the
// program ends.
unsigned long typeKey(const std::type_info& type) {
    return addressKey(&type);
}

} // namespace

// pStream must not be null. With bOwnsStream set, the stream belongs to this object from the start
// of the call, even when the constructor throws. A stream without write mode is taken as a source
// to read from.
ObjectStreamer::ObjectStreamer(Stream* pStream, bool bOwnsStream)
    : m_pIds(nullptr), m_bWriting(false), m_pStream(pStream), m_bOwnsStream(bOwnsStream), m_pTypes(nullptr),
      m_nNextId(1) {
    ORV_TRACE("ObjectStreamer::ObjectStreamer");
    ORV_ASSERT(pStream);
    try {
        // The id table holds opposite mappings for saving and loading, so one streamer serves
        // exactly one direction.
        if (m_pStream->hasMode(Stream::kModeRead) && m_pStream->hasMode(Stream::kModeWrite)) {
            ORV_THROW(FatalErrorException, "ORV::ObjectStreamer : Bidirectional streams not supported");
        }
        m_bWriting = m_pStream->hasMode(Stream::kModeWrite);
        if (m_bWriting) {
            writeChar(kObjectStreamVersion);
        } else {
            char c = 0;
            readChar(c);
            if (c == 1) {
                // One byte larger than the header and zero-filled, so strcmp finds a terminator
                // even when all 26 bytes are nonzero.
                char pHeader[kOldHeaderSize + 1] = {0};
                pHeader[0] = c;
                // The first byte has been consumed already, so 25 remain. All of them are read,
                // although the comparison stops at the first NUL, to leave the stream at the first
                // payload byte.
                m_pStream->readFully(kOldHeaderSize - 1, pHeader + 1);
                if (std::strcmp(pHeader, kOldSignature) != 0) {
                    ORV_THROW(FatalErrorException, "Wrong ObjectStreamer signature");
                }
            }
        }
    } catch (...) {
        // The destructor doesn't run for an object whose constructor throws, so an owned stream
        // must be released here.
        if (m_bOwnsStream) {
            delete m_pStream;
        }
        throw;
    }
    m_pIds = new Hash<unsigned long, unsigned long>(kIdBuckets);
    m_pTypes = new Hash<unsigned long, unsigned long>(kIdBuckets);
}

// The registered objects are known to the tables only as numbers and are not deleted; they stay
// with whoever created them.
ObjectStreamer::~ObjectStreamer() {
    delete m_pIds;
    delete m_pTypes;
    if (m_bOwnsStream) {
        delete m_pStream;
    }
    m_pIds = nullptr;
    m_pTypes = nullptr;
    m_pStream = nullptr;
}

// Ids count up from 1 in the order of the calls. Each call uses up a number, even for an address
// registered before, so callers ask isAlreadySaved first to keep an object's id stable.
void ObjectStreamer::markSaved(const void* pObject) {
    ORV_TRACE("ObjectStreamer::markSaved");
    m_pIds->set(addressKey(pObject), m_nNextId++);
}

bool ObjectStreamer::isAlreadySaved(const void* pObject) {
    ORV_TRACE("ObjectStreamer::isAlreadySaved");
    return m_pIds->hasKey(addressKey(pObject));
}

// 0 means not saved yet; it can't collide with a real id because numbering starts at 1.
unsigned long ObjectStreamer::getSavedId(const void* pObject) {
    ORV_TRACE("ObjectStreamer::getSavedId");
    unsigned long nKey = addressKey(pObject);
    return m_pIds->hasKey(nKey) ? m_pIds->get(nKey) : 0;
}

// Registers an object without a type. Dropping an older type entry makes the typed getLoaded
// return null for this id and keeps forgetLoaded from removing it.
void ObjectStreamer::markLoaded(unsigned long nId, void* pObject) {
    ORV_TRACE("ObjectStreamer::markLoaded");
    m_pIds->set(nId, addressKey(pObject));
    m_pTypes->remove(nId);
}

bool ObjectStreamer::isAlreadyLoaded(unsigned long nId) {
    ORV_TRACE("ObjectStreamer::isAlreadyLoaded");
    return m_pIds->hasKey(nId);
}

// Ignores any recorded type. A null result may also be a registered null pointer; isAlreadyLoaded
// tells the two cases apart.
void* ObjectStreamer::getLoaded(unsigned long nId) {
    ORV_TRACE("ObjectStreamer::getLoaded");
    if (!m_pIds->hasKey(nId)) {
        return nullptr;
    }
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_pIds->get(nId)));
}

// Fills both tables under the same id, so the object can be found by either getLoaded, and
// forgetLoaded can later drop it by type.
void ObjectStreamer::markLoaded(unsigned long nId, void* pObject, const std::type_info& type) {
    ORV_TRACE("ObjectStreamer::markLoaded");
    m_pIds->set(nId, addressKey(pObject));
    m_pTypes->set(nId, typeKey(type));
}

void* ObjectStreamer::getLoaded(unsigned long nId, const std::type_info& type) {
    ORV_TRACE("ObjectStreamer::getLoaded");
    // The type_info objects are compared, not their addresses, since one type may have several of
    // them across shared libraries. The match is exact: asking for a base class of the registered
    // type gives null.
    if (!m_pTypes->hasKey(nId) || *reinterpret_cast<const std::type_info*>(m_pTypes->get(nId)) != type) {
        return nullptr;
    }
    return getLoaded(nId);
}

// Drops the entries registered under exactly this type, so their ids count as not loaded again.
// Entries registered without a type stay, and the objects themselves aren't touched.
void ObjectStreamer::forgetLoaded(const std::type_info& type) {
    ORV_TRACE("ObjectStreamer::forgetLoaded");
    // The keys are gathered first, so the removals below don't disturb the walk.
    List<unsigned long> lIds = m_pTypes->getKeys();
    for (int i = 0; i < lIds.getLength(); ++i) {
        unsigned long nId = lIds[i];
        if (*reinterpret_cast<const std::type_info*>(m_pTypes->get(nId)) == type) {
            m_pTypes->remove(nId);
            m_pIds->remove(nId);
        }
    }
}

bool ObjectStreamer::writeChar(char c) {
    ORV_TRACE("ObjectStreamer::writeChar");
    return m_pStream->writeByte(c);
}

void ObjectStreamer::readChar(char& c) {
    ORV_TRACE("ObjectStreamer::readChar");
    c = m_pStream->readByte();
}

bool ObjectStreamer::writeByte(unsigned char n) {
    ORV_TRACE("ObjectStreamer::writeByte");
    return m_pStream->writeByte(static_cast<char>(n));
}

void ObjectStreamer::readByte(unsigned char& n) {
    ORV_TRACE("ObjectStreamer::readByte");
    n = static_cast<unsigned char>(m_pStream->readByte());
}

bool ObjectStreamer::writeBool(bool b) {
    ORV_TRACE("ObjectStreamer::writeBool");
    return m_pStream->writeByte(b ? 1 : 0);
}

void ObjectStreamer::readBool(bool& b) {
    ORV_TRACE("ObjectStreamer::readBool");
    // Only the byte 1 reads as true; any other value gives false.
    b = m_pStream->readByte() == 1;
}

bool ObjectStreamer::writeShort(short n) {
    ORV_TRACE("ObjectStreamer::writeShort");
    return m_pStream->writeInt16(n);
}

void ObjectStreamer::readShort(short& n) {
    ORV_TRACE("ObjectStreamer::readShort");
    n = m_pStream->readInt16();
}

bool ObjectStreamer::writeUShort(unsigned short n) {
    ORV_TRACE("ObjectStreamer::writeUShort");
    // The cast keeps the bit pattern: 65535 travels as the short -1, and readUShort turns it back
    // into 65535.
    return m_pStream->writeInt16(static_cast<short>(n));
}

void ObjectStreamer::readUShort(unsigned short& n) {
    ORV_TRACE("ObjectStreamer::readUShort");
    n = static_cast<unsigned short>(m_pStream->readInt16());
}

bool ObjectStreamer::writeInt(int n) {
    ORV_TRACE("ObjectStreamer::writeInt");
    return m_pStream->writeInt32(n);
}

void ObjectStreamer::readInt(int& n) {
    ORV_TRACE("ObjectStreamer::readInt");
    n = m_pStream->readInt32();
}

bool ObjectStreamer::writeUInt(unsigned n) {
    ORV_TRACE("ObjectStreamer::writeUInt");
    return m_pStream->writeInt32(static_cast<int>(n));
}

void ObjectStreamer::readUInt(unsigned& n) {
    ORV_TRACE("ObjectStreamer::readUInt");
    n = static_cast<unsigned>(m_pStream->readInt32());
}

// A long takes four bytes in the stream whatever its size on the host, so only values within the
// 32-bit range come back unchanged.
bool ObjectStreamer::writeLong(long n) {
    ORV_TRACE("ObjectStreamer::writeLong");
    return m_pStream->writeInt32(static_cast<int>(n));
}

void ObjectStreamer::readLong(long& n) {
    ORV_TRACE("ObjectStreamer::readLong");
    n = m_pStream->readInt32();
}

bool ObjectStreamer::writeULong(unsigned long n) {
    ORV_TRACE("ObjectStreamer::writeULong");
    return m_pStream->writeInt32(static_cast<int>(static_cast<unsigned>(n)));
}

void ObjectStreamer::readULong(unsigned long& n) {
    ORV_TRACE("ObjectStreamer::readULong");
    // Going through unsigned prevents sign extension where long has 64 bits: FF FF FF FF gives
    // 4294967295 here, but -1 in readLong.
    n = static_cast<unsigned>(m_pStream->readInt32());
}

bool ObjectStreamer::writeFloat(float f) {
    ORV_TRACE("ObjectStreamer::writeFloat");
    return m_pStream->writeFloat(f);
}

void ObjectStreamer::readFloat(float& f) {
    ORV_TRACE("ObjectStreamer::readFloat");
    f = m_pStream->readFloat();
}

bool ObjectStreamer::writeDouble(double f) {
    ORV_TRACE("ObjectStreamer::writeDouble");
    return m_pStream->writeDouble(f);
}

void ObjectStreamer::readDouble(double& f) {
    ORV_TRACE("ObjectStreamer::readDouble");
    f = m_pStream->readDouble();
}

bool ObjectStreamer::writeVarInt(int n) {
    ORV_TRACE("ObjectStreamer::writeVarInt");
    return m_pStream->writeVarInt(n);
}

int ObjectStreamer::readVarInt() {
    ORV_TRACE("ObjectStreamer::readVarInt");
    return m_pStream->readVarInt();
}

bool ObjectStreamer::writeVarUInt(unsigned n) {
    ORV_TRACE("ObjectStreamer::writeVarUInt");
    return m_pStream->writeVarUInt(n);
}

unsigned ObjectStreamer::readVarUInt() {
    ORV_TRACE("ObjectStreamer::readVarUInt");
    return m_pStream->readVarUInt();
}

bool ObjectStreamer::writeString(const char* s) {
    ORV_TRACE("ObjectStreamer::writeString");
    return m_pStream->writeString(s);
}

// Passes C text on, so both overloads produce the same bytes.
bool ObjectStreamer::writeString(const String& s) {
    ORV_TRACE("ObjectStreamer::writeString");
    return m_pStream->writeString(s.c_str());
}

void ObjectStreamer::readString(String& s) {
    ORV_TRACE("ObjectStreamer::readString");
    s = m_pStream->readString();
}

} // namespace ORV
