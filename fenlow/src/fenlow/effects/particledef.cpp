// Particle definition files: the loader of ParticleEmitter (declared in particle.h) and its
// process-wide cache of parsed definitions.
//
// A definition is a text resource of the token-file kind: one command a line, the keyword first
// (any letter case), its arguments after it; '#' starts a comment. Numbers read as atoi and atof
// read them (text without a numeric prefix is 0). Each command sets fields of the emitter
// through its setters, whose checks apply; later lines override earlier ones and the type lines
// accumulate types in file order.
#include "fenlow/app/gameapp.h"
#include "fenlow/effects/particle.h"
#include "orv2/error.h"
#include "orv2/hash_impl.h"
#include "orv2/resource.h"
#include "orv2/tokenfilereader.h"

#include <cstdlib>
#include <set>
#include <string>

using ORV::List;
using ORV::ListNode;
using ORV::SmartPtr;
using ORV::String;

namespace {

// Definition name (exact) -> the parsed definition in an emitter without mode; owned.
ORV::Hash<String, ParticleEmitter*>& definitionCache() {
    static ORV::Hash<String, ParticleEmitter*> s_hCache;
    static bool s_bRegistered = false;
    if (!s_bRegistered) {
        // Registered after the table exists, so it runs before the table goes.
        s_bRegistered = true;
        std::atexit(ParticleEmitter::clearCache);
    }
    return s_hCache;
}

float floatArg(List<String>& lTokens, int nIndex) {
    return ORV::toFloat(lTokens.get(nIndex).c_str());
}

int intArg(List<String>& lTokens, int nIndex) {
    return ORV::toInt(lTokens.get(nIndex).c_str());
}

// The application, which picture and definition lines need.
GameApp* requireApp() {
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp);
    return pApp;
}

// The commands that only pass numbers to a setter.
struct FloatCommand {
    const char* pKeyword;
    void (ParticleEmitter::*pSet)(float);
};
struct IntCommand {
    const char* pKeyword;
    void (ParticleEmitter::*pSet)(int);
};
struct RangeCommand {
    const char* pKeyword;
    void (ParticleEmitter::*pSet)(float, float);
};
struct IntRangeCommand {
    const char* pKeyword;
    void (ParticleEmitter::*pSet)(int, int);
};
struct AxesCommand {
    const char* pKeyword;
    void (ParticleEmitter::*pSet)(float, float, float, float);
};

const FloatCommand kFloatCommands[] = {
    {"emissionrate", &ParticleEmitter::setEmissionRate},
    {"maxalpha", &ParticleEmitter::setMaxAlpha},
    {"effectscale", &ParticleEmitter::setEffectScale},
};
const IntCommand kIntCommands[] = {
    {"maxparticles", &ParticleEmitter::setMaxParticles},
    {"minparticles", &ParticleEmitter::setMinParticles},
};
const RangeCommand kRangeCommands[] = {
    {"lifetimerange", &ParticleEmitter::setLifetimeRange},
    {"fadefracrange", &ParticleEmitter::setFadeFractions},
    {"startscalerange", &ParticleEmitter::setStartScaleRange},
    {"endscalerange", &ParticleEmitter::setEndScaleRange},
    // The rectangle's size shares the radius fields (and their check while the shape is radial).
    {"radiusrange", &ParticleEmitter::setRadiusRange},
    {"rectsize", &ParticleEmitter::setRadiusRange},
    {"startanglerange", &ParticleEmitter::setStartAngleRange},
    {"endanglerange", &ParticleEmitter::setEndAngleRange},
    {"delayrange", &ParticleEmitter::setDelayRange},
};
const IntRangeCommand kIntRangeCommands[] = {
    {"emitanglerange", &ParticleEmitter::setEmitAngleRange},
};
const AxesCommand kAxesCommands[] = {
    {"speedrange", &ParticleEmitter::setSpeedRange},
    {"accelerationrange", &ParticleEmitter::setAccelRange},
};

// The entry of the table whose keyword is sKey; null when none is.
template <class Command, size_t N>
const Command* findCommand(const Command (&commands)[N], const String& sKey) {
    for (const Command& command : commands) {
        if (sKey == command.pKeyword) {
            return &command;
        }
    }
    return nullptr;
}

} // namespace

void ParticleEmitter::clearCache() {
    ORV_TRACE("ParticleEmitter::clearCache");
    definitionCache().clearAndDelete();
}

bool ParticleEmitter::isCached(const char* pName) {
    ORV_TRACE("ParticleEmitter::isCached");
    return definitionCache().hasKey(String(pName));
}

void ParticleEmitter::checkNesting(const String& sDefinition, const String& sNested) {
    ORV_TRACE("ParticleEmitter::checkNesting");
    // Definitions not read yet are passed over: a cycle through them is found when the last of
    // its definitions is read, since all the others are cached by then.
    ORV::Hash<String, ParticleEmitter*>& hCache = definitionCache();
    std::set<std::string> visited;
    List<String> lPending;
    lPending.append(sNested);
    while (!lPending.isEmpty()) {
        String sName = lPending.removeFirst();
        if (sName == sDefinition) {
            ORV_THROW(ORV::FatalErrorException,
                      String::format("Particle definition %s nests itself through emitter %s",
                                     sDefinition.c_str(), sNested.c_str())
                          .c_str());
        }
        if (!visited.insert(sName.c_str()).second || !hCache.hasKey(sName)) {
            continue;
        }
        const List<ParticleType*>& lTypes = hCache.get(sName)->m_lTypes;
        for (ListNode<ParticleType*>* pNode = lTypes.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            if (pNode->value->nKind == ParticleType::kEmitter) {
                lPending.append(pNode->value->sEmitterName);
            }
        }
    }
}

void ParticleEmitter::applyCommand(List<String>& lTokens, const String& sDefinition) {
    ORV_TRACE("ParticleEmitter::applyCommand");
    String sKey = lTokens.get(0).toLower();
    if (const FloatCommand* pCommand = findCommand(kFloatCommands, sKey)) {
        (this->*pCommand->pSet)(floatArg(lTokens, 1));
        return;
    }
    if (const IntCommand* pCommand = findCommand(kIntCommands, sKey)) {
        (this->*pCommand->pSet)(intArg(lTokens, 1));
        return;
    }
    if (const RangeCommand* pCommand = findCommand(kRangeCommands, sKey)) {
        (this->*pCommand->pSet)(floatArg(lTokens, 1), floatArg(lTokens, 2));
        return;
    }
    if (const IntRangeCommand* pCommand = findCommand(kIntRangeCommands, sKey)) {
        (this->*pCommand->pSet)(intArg(lTokens, 1), intArg(lTokens, 2));
        return;
    }
    if (const AxesCommand* pCommand = findCommand(kAxesCommands, sKey)) {
        (this->*pCommand->pSet)(floatArg(lTokens, 1), floatArg(lTokens, 2), floatArg(lTokens, 3),
                                floatArg(lTokens, 4));
        return;
    }
    if (sKey == "randomframe" || sKey == "animation") {
        String sName = lTokens.get(1);
        // The z offset is optional on these two lines.
        int nZOffset = lTokens.getLength() >= 3 ? intArg(lTokens, 2) : 0;
        addAnimationType(requireApp()->getAnimation(sName.c_str()), sKey == "randomframe", nZOffset);
    } else if (sKey == "image") {
        String sName = lTokens.get(1);
        int nZOffset = intArg(lTokens, 2);
        addImageType(requireApp()->getImage(sName.c_str()), nZOffset);
    } else if (sKey == "emitter") {
        String sName = lTokens.get(1);
        int nZOffset = intArg(lTokens, 2);
        checkNesting(sDefinition, sName);
        addEmitterType(sName.c_str(), nZOffset);
    } else if (sKey == "palette") {
        setPalette(requireApp()->getImage(lTokens.get(1).c_str()));
    } else if (sKey == "randomtint") {
        setRandomTint(requireApp()->getImage(lTokens.get(1).c_str()));
    } else if (sKey == "type") {
        String sValue = lTokens.get(1).toLower();
        if (sValue == "radial") {
            setType(kRadial);
        } else if (sValue == "rect") {
            setType(kRectangle);
        } else {
            ORV_ASSERT(false);
        }
    } else if (sKey == "relativeposition") {
        setRelativePosition(true);
    } else if (sKey == "speedtype") {
        String sValue = lTokens.get(1);
        String sLower = sValue.toLower();
        if (sLower == "radial") {
            setSpeedType(kMotionRadial);
        } else if (sLower == "absolute") {
            setSpeedType(kMotionAbsolute);
        } else {
            ORV_THROW(ORV::FatalErrorException, (String("Unknown SpeedType ") + sValue).c_str());
        }
    } else if (sKey == "blendingmode" || sKey == "blendmode") {
        String sValue = lTokens.get(1);
        String sLower = sValue.toLower();
        if (sLower == "normal") {
            setBlendMode(Sprite::kBlendNormal);
        } else if (sLower == "additive") {
            setBlendMode(Sprite::kBlendAdditive);
        } else {
            ORV_THROW(ORV::FatalErrorException, (String("Unknown BlendingMode ") + sValue).c_str());
        }
    } else {
        ORV_THROW(ORV::FatalErrorException, (String("Unknown command : ") + sKey).c_str());
    }
}

void ParticleEmitter::load(const char* pName) {
    ORV_TRACE("ParticleEmitter::load");
    ORV::setTraceArg(pName);
    String sName(pName);
    ORV::Hash<String, ParticleEmitter*>& hCache = definitionCache();
    if (hCache.hasKey(sName)) {
        copyFrom(hCache.get(sName));
        return;
    }
    String sText = requireApp()->getResource(pName)->toString();
    {
        ORV::TokenFileReader reader(sText.c_str());
        while (!reader.isEmpty()) {
            reader.nextLine();
            applyCommand(reader.getTokens(), sName);
        }
    }
    ParticleEmitter* pCached = new ParticleEmitter(nullptr);
    pCached->copyFrom(this);
    hCache.set(sName, pCached);
    copyFrom(pCached);
}
