#pragma once
// The pictures of HTML articles in the installation's "pictures" folder: the figure buttons
// (normal and pressed), the note marks and the placing marks, drawn here and written as GIFs.

namespace kez::sample {

struct SampleInstallation;

void writeSampleHtmlPictures(const SampleInstallation& installation);

}  // namespace kez::sample
