// Internal to the document objects: the template name the server gives a
// kind of page item ("P_TextFrame", "P_ImageFrame", "P_EmptyImageFrame",
// "P_Rectangle", "P_Ellipse", "P_Line", "P_Polygon", "P_Path"); "" for
// anything else (groups, placed images, no page item).
#pragma once
#include "PMString.h"
#include "UIDRef.h"

PMString GetPageItemTemplate(const UIDRef& item);
