// IES LM-63 files (every edition, 1986 to 2019): the strict reader and the
// LM-63-2019 writer, bytes to the luminaire model and back.
//
// Layout:
//   [version line]        "IESNA:LM-63-1995", "IESNA:LM-63-2002", "IES:LM-63-2019"; none for 1986
//   [KEYWORD] value       keyword lines ([MORE] continues the one before); other text lines
//   TILT=NONE | INCLUDE | file name
//   (INCLUDE: geometry, count, angles, factors)
//   lamps  lumens/lamp  multiplier  #vertical  #horizontal  type  units  width  length  height
//   ballast factor  future use (2019: file generation type)  input watts
//   vertical angles, horizontal angles, then the candela values plane after plane
// Numbers are separated by blanks, TABs, commas or line ends.
//
// The reader checks every number and keeps each deviation as a warning. (The
// classic maps read the text with their own lenient token stream instead.)
#pragma once

#include <string>
#include <string_view>

#include "luminaire/luminaire.h"

namespace orbicand {

Luminaire ReadLm63(std::string_view text);

// Why a file read holds no whole candela table to compute from, in the
// reader's words ("" when it holds one).
std::string Lm63TableProblem(const Luminaire& l);

// LM-63-2019's file generation type "undefined": what a file says that does
// not say how it was made.
inline constexpr double kUndefinedGeneration = 1.00001;

// The name of an LM-63-2019 file generation type, or nullptr for a value the
// edition does not define.
const char* FileGenerationTypeName(double value);

// The keyword lines a written LM-63 file holds: the luminaire's own, and for
// an EULUMDAT source its fields that LM-63 has no place for, as keywords of
// ours ("_LDT_..."; LM-63 allows user keywords that begin with "_"), so that
// a file converted to LM-63 and back loses nothing.
std::vector<Keyword> Lm63Keywords(const Luminaire& l);

// LM-63-2019: CR LF, lines of at most 256 characters, the required keywords
// "not stated" when the model lacks them, a TILT table included, else
// TILT=NONE; the table divided by the multiplier again. An earlier edition's
// "future use" number says nothing of how the file was made: it is written
// as "undefined".
std::string WriteLm63(const Luminaire& l);

}  // namespace orbicand
