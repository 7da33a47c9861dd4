// Byte streams and object streams.
//
// Stream is the abstract byte stream under every file, memory buffer, log and zlib filter. Its
// virtual operations move raw bytes; the typed operations on top of them write and read
// fixed-width integers (in a switchable byte order), raw floats, variable-length integers and
// the tagged string form that object streams, archives and settings files store.
//
// Wire forms of the typed operations:
//   int32 / int16   least significant byte first when little-endian, else most significant first
//   float / double  the IEEE bytes as in memory on a little-endian host, never swapped
//   var int         the value as unsigned 32 bits in 7-bit groups, lowest group first, bit 7 set
//                   on every byte but the last (at most 5 bytes)
//   string          0x12, the length as a var int, the bytes (no terminator); readers also take
//                   the older form 0x01 'r' 't' 'S', an int32 length, the bytes
//
// Every typed reader throws BadStreamFormatException when the data ends before its form is
// complete, so loaders can tell corrupt or truncated data from good data and fall back.
//
// ObjectStreamer writes or reads (never both) an object graph over a Stream: a version header,
// typed values, and pointers whose identity survives the trip (an object reached twice is written
// once and read back as one object).
#pragma once

#include "orv2/error.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

#include <typeinfo>

namespace ORV {

template <class K, class V>
class Hash;

class Stream : public RefCountedObject {
public:
    // Bits of hasMode.
    static const int kModeRead = 1;
    static const int kModeWrite = 2;

    // Little-endian.
    Stream();
    ~Stream() override;

    // Reads up to nCount bytes into pBuffer; returns the number read (fewer at the end).
    virtual int read(int nCount, void* pBuffer) = 0;
    // Writes nCount bytes; returns the number accepted.
    virtual int write(int nCount, const void* pBuffer) = 0;
    // Current position.
    virtual int tell() = 0;
    // Moves to an absolute position from the start.
    virtual void seek(int nPosition) = 0;
    // Total size in bytes.
    virtual int size() = 0;
    // Whether every bit of nMode (kModeRead, kModeWrite) is supported.
    virtual bool hasMode(int nMode) = 0;

    // Byte order of the 16- and 32-bit integer operations; true (the default) is little-endian.
    void setLittleEndian(bool bLittleEndian) { m_bLittleEndian = bLittleEndian; }
    bool isLittleEndian() const { return m_bLittleEndian; }

    // Reads exactly nCount bytes (calling read again after a partial read); throws
    // BadStreamFormatException when the stream ends first.
    void readFully(int nCount, void* pBuffer);

    // Each writer returns true only when every byte of its form was accepted.
    int readInt32();
    bool writeInt32(int nValue);
    short readInt16();
    bool writeInt16(short nValue);
    char readByte();
    bool writeByte(char cValue);
    float readFloat();
    bool writeFloat(float fValue);
    double readDouble();
    bool writeDouble(double fValue);
    // The variable-length form; stops at the first byte not accepted. A reader throws
    // BadStreamFormatException when a fifth byte still announces a further one.
    int readVarInt();
    bool writeVarInt(int nValue);
    unsigned readVarUInt();
    bool writeVarUInt(unsigned nValue);

    // The bytes of s without tag, length or terminator (log lines, text files); null writes
    // nothing.
    bool writeText(const char* s);
    // The current tagged string form. False when the tag is not accepted, otherwise whether
    // every byte of the text was.
    bool writeString(const char* s);
    // Reads either string form. A text holding a NUL comes back cut at that byte. Throws
    // BadStreamFormatException on a bad tag, an unknown version, a negative length or data that
    // ends before the text does.
    String readString();

private:
    // Reads exactly nCount bytes; on a short read throws BadStreamFormatException naming pWho.
    void readExact(int nCount, void* pBuffer, const char* pWho);

    bool m_bLittleEndian; // byte order of the 16- and 32-bit integer operations
};

// Writes or reads one object stream over a Stream that is either writable or readable.
// Borrows the stream unless told to own it; owns its table of object ids.
class ObjectStreamer {
public:
    // Writing: writes the header byte 5. Reading: reads the header (5, or the older 26-byte
    // signature starting 0x01 'r' 't' 'S'; other bytes are accepted as they are). Throws
    // FatalErrorException for a stream that can both read and write and for a wrong old
    // signature, BadStreamFormatException when the header is cut short; an owned stream is
    // deleted when construction fails.
    ObjectStreamer(Stream* pStream, bool bOwnsStream);
    // Deletes the id table and, when owned, the stream outright (whatever its reference count).
    virtual ~ObjectStreamer();
    ObjectStreamer(const ObjectStreamer&) = delete;
    ObjectStreamer& operator=(const ObjectStreamer&) = delete;

    Stream* getStream() const { return m_pStream; }
    bool isWriting() const { return m_bWriting; }

    // Writing side of the identity table: an object gets the next id of this streamer when
    // marked; ids are 1, 2, 3, ... in marking order.
    void markSaved(const void* pObject);
    bool isAlreadySaved(const void* pObject);
    // The id given to pObject by markSaved; 0 when it was never marked.
    unsigned long getSavedId(const void* pObject);

    // Reading side: the object read for a stream id.
    void markLoaded(unsigned long nId, void* pObject);
    bool isAlreadyLoaded(unsigned long nId);
    // The object recorded for nId, null when none was.
    void* getLoaded(unsigned long nId);
    // The same, typed: pType names the class the object was read as; null when none was recorded
    // or when it was recorded as another class (a stream never turns one class into another).
    void markLoaded(unsigned long nId, void* pObject, const std::type_info& type);
    void* getLoaded(unsigned long nId, const std::type_info& type);
    // Drops every id recorded as the given class: for a reader that frees the objects it read
    // before the streamer ends, so that later back-references cannot reach them.
    void forgetLoaded(const std::type_info& type);

    // Typed values, passed to the stream. 2- and 4-byte integers follow the stream's byte
    // order (long and unsigned long are 4 bytes too); floats are raw. Readers throw
    // BadStreamFormatException when the data ends early.
    bool writeChar(char c);
    void readChar(char& c);
    bool writeByte(unsigned char n);
    void readByte(unsigned char& n);
    // 1 or 0; read as true only when the byte is exactly 1.
    bool writeBool(bool b);
    void readBool(bool& b);
    bool writeShort(short n);
    void readShort(short& n);
    bool writeUShort(unsigned short n);
    void readUShort(unsigned short& n);
    bool writeInt(int n);
    void readInt(int& n);
    bool writeUInt(unsigned n);
    void readUInt(unsigned& n);
    // The low 32 bits; read back sign-extended.
    bool writeLong(long n);
    void readLong(long& n);
    // The low 32 bits; read back zero-extended.
    bool writeULong(unsigned long n);
    void readULong(unsigned long& n);
    bool writeFloat(float f);
    void readFloat(float& f);
    bool writeDouble(double f);
    void readDouble(double& f);
    bool writeVarInt(int n);
    int readVarInt();
    bool writeVarUInt(unsigned n);
    unsigned readVarUInt();
    bool writeString(const char* s);
    bool writeString(const String& s);
    void readString(String& s);

private:
    Hash<unsigned long, unsigned long>* m_pIds;   // writing: address -> id; reading: id -> address
    bool m_bWriting;                              // the stream was writable at construction
    Stream* m_pStream;                            // the stream read or written
    bool m_bOwnsStream;                           // the destructor deletes the stream
    Hash<unsigned long, unsigned long>* m_pTypes; // reading: id -> class the object was read as
    unsigned long m_nNextId;                      // writing: the id the next marked object gets
};

// Persistence of classes with persistTo(ObjectStreamer&), persistFrom(ObjectStreamer&) and a
// default constructor.

// An object by value: marker 0, then its data.
template <class T>
void writeObject(ObjectStreamer& os, const T& object) {
    ORV_TRACE("writeObject");
    os.writeChar(0);
    const_cast<T&>(object).persistTo(os);
}

// Reads and ignores the marker byte, then the object's data.
template <class T>
void readObject(ObjectStreamer& os, T& object) {
    ORV_TRACE("readObject");
    char cMarker = 0;
    os.readChar(cMarker);
    object.persistFrom(os);
}

// Null: marker 2. Written before on this streamer: marker 1 and its id. Otherwise: marker 0,
// a new id and the object's data.
template <class T>
void writeObjectPtr(ObjectStreamer& os, const T* pObject) {
    ORV_TRACE("writeObjectPtr");
    if (pObject == nullptr) {
        os.writeChar(2);
    } else if (os.isAlreadySaved(pObject)) {
        os.writeChar(1);
        os.writeULong(os.getSavedId(pObject));
    } else {
        os.markSaved(pObject);
        os.writeChar(0);
        os.writeULong(os.getSavedId(pObject));
        const_cast<T*>(pObject)->persistTo(os);
    }
}

// The form of writeObjectPtr. A new object belongs to pObject; when its data fails to read it
// is deleted again and pObject is null. A back-reference to an id not read before (or read as
// another class) throws FatalErrorException "AlreadyLoaded failed".
template <class T>
void readObjectPtr(ObjectStreamer& os, T*& pObject) {
    ORV_TRACE("readObjectPtr");
    char cMarker = 0;
    os.readChar(cMarker);
    if (cMarker == 2) {
        pObject = nullptr;
        return;
    }
    unsigned long nId = 0;
    os.readULong(nId);
    if (cMarker == 0) {
        T* pNew = new T();
        pObject = pNew;
        try {
            pNew->persistFrom(os);
        } catch (...) {
            delete pNew;
            pObject = nullptr;
            throw;
        }
        os.markLoaded(nId, pNew, typeid(T));
        return;
    }
    void* pLoaded = os.getLoaded(nId, typeid(T));
    if (pLoaded == nullptr) {
        ORV_THROW(FatalErrorException, "AlreadyLoaded failed");
    }
    pObject = static_cast<T*>(pLoaded);
}

// One value in its type's persisted form: the container persistence (List, Hash) writes and
// reads its elements through these. Plain values go through the typed calls, a String as a
// tagged string, a pointer as an object reference, any other class as an object by value.
inline void writeValue(ObjectStreamer& os, bool b) {
    os.writeBool(b);
}
inline void writeValue(ObjectStreamer& os, char c) {
    os.writeChar(c);
}
inline void writeValue(ObjectStreamer& os, unsigned char n) {
    os.writeByte(n);
}
inline void writeValue(ObjectStreamer& os, short n) {
    os.writeShort(n);
}
inline void writeValue(ObjectStreamer& os, unsigned short n) {
    os.writeUShort(n);
}
inline void writeValue(ObjectStreamer& os, int n) {
    os.writeInt(n);
}
inline void writeValue(ObjectStreamer& os, unsigned n) {
    os.writeUInt(n);
}
inline void writeValue(ObjectStreamer& os, long n) {
    os.writeLong(n);
}
inline void writeValue(ObjectStreamer& os, unsigned long n) {
    os.writeULong(n);
}
inline void writeValue(ObjectStreamer& os, float f) {
    os.writeFloat(f);
}
inline void writeValue(ObjectStreamer& os, double f) {
    os.writeDouble(f);
}
inline void writeValue(ObjectStreamer& os, const String& s) {
    os.writeString(s);
}
template <class T>
void writeValue(ObjectStreamer& os, T* const& pObject) {
    writeObjectPtr(os, pObject);
}
template <class T>
void writeValue(ObjectStreamer& os, const T& object) {
    writeObject(os, object);
}

inline void readValue(ObjectStreamer& os, bool& b) {
    os.readBool(b);
}
inline void readValue(ObjectStreamer& os, char& c) {
    os.readChar(c);
}
inline void readValue(ObjectStreamer& os, unsigned char& n) {
    os.readByte(n);
}
inline void readValue(ObjectStreamer& os, short& n) {
    os.readShort(n);
}
inline void readValue(ObjectStreamer& os, unsigned short& n) {
    os.readUShort(n);
}
inline void readValue(ObjectStreamer& os, int& n) {
    os.readInt(n);
}
inline void readValue(ObjectStreamer& os, unsigned& n) {
    os.readUInt(n);
}
inline void readValue(ObjectStreamer& os, long& n) {
    os.readLong(n);
}
inline void readValue(ObjectStreamer& os, unsigned long& n) {
    os.readULong(n);
}
inline void readValue(ObjectStreamer& os, float& f) {
    os.readFloat(f);
}
inline void readValue(ObjectStreamer& os, double& f) {
    os.readDouble(f);
}
inline void readValue(ObjectStreamer& os, String& s) {
    os.readString(s);
}
template <class T>
void readValue(ObjectStreamer& os, T*& pObject) {
    readObjectPtr(os, pObject);
}
template <class T>
void readValue(ObjectStreamer& os, T& object) {
    readObject(os, object);
}

} // namespace ORV
