// scalers.h -- pixel-art doubling of engine pictures: plain doubling, the
// Scale2x and Eagle rules, the combined scaler the loaders use at load time,
// a copy and an outline filter.
//
// Two-argument forms take (source, destination): an empty destination is
// made at twice the source's size; a destination passed in must be at least
// that large. One-argument forms replace the caller's picture by its doubled
// form. Pixels are compared as whole words, alpha included.
#pragma once

#include "engine/platform/image.h"

void IMAGEDOUBLE(Image*& source, Image*& destination);
void IMAGEDOUBLE(Image*& image);
void IMAGESCALE2X(Image*& source, Image*& destination);
void IMAGESCALE2X(Image*& image);
void IMAGEEAGLE(Image*& source, Image*& destination);
void IMAGEEAGLE(Image*& image);
// About one quarter Eagle, one quarter Scale2x and one half doubling, then
// softened by a 3 x 3 smoothing pass. Logs its time in a debug line.
void IMAGESCALE2XANDEAGLE(Image*& source, Image*& destination);
void IMAGESCALE2XANDEAGLE(Image*& image);
// Another mix of the three, with offset layers instead of the smoothing pass.
void IMAGESCALE2XANDEAGLE__(Image*& source, Image*& destination);

// One-argument forms shaped to run on a thread of their own.
void IMAGEEAGLEMT(Image*& image);
void IMAGESCALE2XMT(Image*& image);
void IMAGEDOUBLEMT(Image*& image);

void IMAGECOPY(Image*& source, Image*& destination);
// Fills the empty inner corner of opaque shapes with a half-transparent
// average of its three opaque neighbours, in place.
void IMAGEBORDERFILTER(Image*& image);
// Doubles the source and clears the 2 x 2 blocks of every inner source pixel.
void IMAGEEAGLE__(Image*& source, Image*& destination);
