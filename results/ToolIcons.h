#pragma once
#include <QColor>
#include <QImage>

// The results screen's tool pictures, drawn so that they need no font glyph or image file.
namespace ToolIcons {
QImage Trash(int size, QColor colour);
// A plus in a circle: nominate everyone.
QImage Add(int size, QColor colour);
// Two overlapping figures with a tick: copy the nominations.
QImage Nominate(int size, QColor colour);
// Three bars of falling length: the sort list.
QImage Sort(int size, QColor colour);
// An arrow pointing up (ascending); turned round for descending.
QImage Arrow(int size, QColor colour);
// A magnifying glass.
QImage Search(int size, QColor colour);
// The upload image: a cloud with an arrow pointing up.
QImage UploadCloud(int size, QColor cloud, QColor arrow);
} // namespace ToolIcons
