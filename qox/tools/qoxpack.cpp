// qoxpack: packs one folder of game data into a resource archive (".dat") that the game mounts.
//
//   qoxpack <archive.dat> <folder> [<name>=<file> ...]
//
// Every regular file directly inside the folder becomes an entry under its file name (the bare
// resource name the game asks for); files whose names start with "." are left out, and so is
// anything in sub-folders. Each extra <name>=<file> argument adds that file under that name
// (fonts taken from the system, for example). Entries are written in byte order of their names,
// so the same folder always gives the same archive.
//
// Archive names are compared lower-cased, so two entries that differ only in case (or an extra
// entry repeating a file of the folder) would hide one another: such a set is refused. The
// archive is written beside its final name and renamed into place only when complete, so a
// failed run never leaves a truncated archive behind. Exit code 0 on success, 1 on any error
// (with a message on standard error), 2 for a wrong command line.
#include "orv2/error.h"
#include "orv2/file.h"
#include "orv2/resourcefile.h"
#include "orv2/str.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One file to pack: the entry name and where its bytes are.
struct Entry {
    std::string sName; // resource name inside the archive
    std::string sPath; // file on disk
};

std::string lowerCased(const std::string& s) {
    std::string sLower = s;
    std::transform(sLower.begin(), sLower.end(), sLower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return sLower;
}

// The regular files directly inside the folder, without hidden ones, sorted by name. Throws
// when the folder cannot be listed.
std::vector<Entry> listFolder(const std::string& sFolder) {
    ORV::SmartPtr<ORV::Directory> pDir(new ORV::Directory(sFolder.c_str()));
    ORV::List<ORV::SmartPtr<ORV::DirEntry>> lEntries = pDir->getEntries();
    if (lEntries.isEmpty()) {
        // Even an empty folder lists "." and "..".
        throw std::runtime_error("cannot list the folder " + sFolder);
    }
    std::vector<Entry> vFiles;
    for (int i = 0; i < lEntries.getLength(); ++i) {
        const ORV::String& sName = lEntries[i]->getName();
        if (lEntries[i]->isFolder() || sName.c_str()[0] == '.') {
            continue;
        }
        vFiles.push_back({sName.c_str(), sFolder + "/" + sName.c_str()});
    }
    std::sort(vFiles.begin(), vFiles.end(), [](const Entry& a, const Entry& b) { return a.sName < b.sName; });
    return vFiles;
}

// Refuses two entries whose names are equal after lower-casing, and empty names.
void checkNames(const std::vector<Entry>& vEntries) {
    std::map<std::string, std::string> mSeen; // lower-cased name -> path
    for (const Entry& e : vEntries) {
        if (e.sName.empty()) {
            throw std::runtime_error("an entry for " + e.sPath + " has no name");
        }
        auto it = mSeen.find(lowerCased(e.sName));
        if (it != mSeen.end()) {
            throw std::runtime_error("the name '" + e.sName + "' (" + e.sPath + ") is already taken by " +
                                     it->second);
        }
        mSeen[lowerCased(e.sName)] = e.sPath;
    }
}

void writeArchive(const std::string& sOutput, const std::vector<Entry>& vEntries) {
    std::string sTemp = sOutput + ".part";
    {
        ORV::SmartPtr<ORV::ResourceFileCompiler> pCompiler(
            new ORV::ResourceFileCompiler(ORV::SmartPtr<ORV::Stream>(new ORV::File(sTemp.c_str(), 2))));
        pCompiler->writeHeader();
        for (const Entry& e : vEntries) {
            ORV::File input(e.sPath.c_str(), 1);
            pCompiler->addResource(&input, e.sName.c_str());
        }
        pCompiler->finish();
    }
    if (std::rename(sTemp.c_str(), sOutput.c_str()) != 0) {
        std::remove(sTemp.c_str());
        throw std::runtime_error("cannot rename " + sTemp + " to " + sOutput);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qoxpack <archive.dat> <folder> [<name>=<file> ...]\n");
        return 2;
    }
    std::string sOutput = argv[1];
    try {
        std::vector<Entry> vEntries = listFolder(argv[2]);
        for (int i = 3; i < argc; ++i) {
            std::string sArg = argv[i];
            size_t nEq = sArg.find('=');
            if (nEq == std::string::npos) {
                std::fprintf(stderr, "qoxpack: '%s' is not <name>=<file>\n", argv[i]);
                return 2;
            }
            vEntries.push_back({sArg.substr(0, nEq), sArg.substr(nEq + 1)});
        }
        checkNames(vEntries);
        writeArchive(sOutput, vEntries);
    } catch (const ORV::Exception& e) {
        std::remove((sOutput + ".part").c_str());
        std::fprintf(stderr, "qoxpack: %s: %s\n", sOutput.c_str(), e.getMessage());
        return 1;
    } catch (const std::exception& e) {
        std::remove((sOutput + ".part").c_str());
        std::fprintf(stderr, "qoxpack: %s: %s\n", sOutput.c_str(), e.what());
        return 1;
    }
    return 0;
}
