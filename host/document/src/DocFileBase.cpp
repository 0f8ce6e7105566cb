// The base documents of the document files (DocFilePatch.h). Each text is
// fixed for good: files written against it name its number.
#include "DocFilePatch.h"

namespace docmodel {

namespace {

// 1: a new document as a publishing run makes it (A4, the layers "Guides",
// "Default" and "Notes", the watermark colour), before anything is
// imported into it.
const char* const kBase1 = R"base(
{
 "colors": {
  "25": {
   "inList": true,
   "name": "None"
  },
  "26": {
   "components": [
    1.0,
    1.0,
    1.0,
    1.0
   ],
   "inList": true,
   "name": "Registration",
   "space": 6
  },
  "27": {
   "components": [
    0.0,
    0.0,
    0.0,
    0.0
   ],
   "inList": true,
   "name": "Paper",
   "space": 6
  },
  "28": {
   "components": [
    0.0,
    0.0,
    0.0,
    1.0
   ],
   "inList": true,
   "name": "Black",
   "space": 6
  },
  "29": {
   "components": [
    1.0,
    0.0,
    0.0,
    0.0
   ],
   "inList": true,
   "name": "Cyan",
   "space": 6
  },
  "30": {
   "components": [
    0.0,
    1.0,
    0.0,
    0.0
   ],
   "inList": true,
   "name": "Magenta",
   "space": 6
  },
  "31": {
   "components": [
    0.0,
    0.0,
    1.0,
    0.0
   ],
   "inList": true,
   "name": "Yellow",
   "space": 6
  },
  "63": {
   "components": [
    0.3333333333333333,
    0.3333333333333333,
    0.3333333333333333
   ],
   "space": 5
  }
 },
 "document": {
  "activeLayer": 3,
  "colors": [
   25,
   26,
   27,
   28,
   29,
   30,
   31,
   63
  ],
  "currentPage": 39,
  "labels": {
   "keyed": {
    "QuorvaneID": ""
   },
   "plain": ""
  },
  "layers": [
   2,
   60,
   57,
   54,
   3
  ],
  "links": [],
  "masters": [
   32
  ],
  "objectStyles": [
   22,
   23,
   24
  ],
  "preferences": {
   "pageSetup": {
    "height": 841.8897637795276,
    "width": 595.2755905511812
   },
   "shuffle": true,
   "text": {},
   "watermark": {
    "color": 63,
    "text": "DRAFT"
   },
   "xmlImport": {}
  },
  "sections": [
   40
  ],
  "spreads": [
   36
  ],
  "stories": [],
  "strokeStyles": [
   4,
   5,
   6,
   7,
   8,
   9,
   10,
   11,
   12,
   13,
   14,
   15,
   16,
   17,
   18,
   19,
   20,
   21
  ],
  "swatches": [
   25,
   26,
   27,
   28,
   29,
   30,
   31
  ]
 },
 "format": "layout-host-document",
 "guides": {},
 "items": {},
 "layers": {
  "2": {
   "name": "[Pages]",
   "pagesLayer": true
  },
  "3": {
   "name": "Layer 1"
  },
  "54": {
   "name": "Default"
  },
  "57": {
   "name": "Notes"
  },
  "60": {
   "name": "Guides"
  }
 },
 "links": {},
 "modules": {
  "text": {
   "defaults": {
    "cell": 49,
    "character": 46,
    "object": 23,
    "paragraph": 45,
    "table": 48
   },
   "fonts": [
    {
     "name": "Liberation Serif",
     "uid": 41
    }
   ],
   "hyperlinks": {
    "destinations": [],
    "links": [],
    "sources": []
   },
   "inlines": [],
   "instances": [],
   "languages": [
    {
     "name": "[No Language]",
     "uid": 42
    },
    {
     "name": "English: USA",
     "uid": 43
    }
   ],
   "stories": [],
   "styles": [
    {
     "kind": 0,
     "name": "[None]",
     "uid": 46
    },
    {
     "attrs": {
      "0x1A401": [
       "int32",
       0
      ],
      "0x1B01": [
       "uid",
       28
      ],
      "0x1B02": [
       "string",
       "Regular"
      ],
      "0x1B03": [
       "real",
       12.0
      ],
      "0x1B06": [
       "real",
       100.0
      ],
      "0x1B08": [
       "bool",
       true
      ],
      "0x1B0A": [
       "real",
       1.0
      ],
      "0x1B0B": [
       "real",
       0.0
      ],
      "0x1B10": [
       "real",
       0.0
      ],
      "0x1B11": [
       "int32",
       0
      ],
      "0x1B12": [
       "uid",
       25
      ],
      "0x1B14": [
       "int16",
       3
      ],
      "0x1B15": [
       "real",
       100.0
      ],
      "0x1B16": [
       "real",
       0.0
      ],
      "0x1B17": [
       "real",
       0.0
      ],
      "0x1B18": [
       "real",
       0.0
      ],
      "0x1B1A": [
       "real",
       120.0
      ],
      "0x1B1D": [
       "uid",
       43
      ],
      "0x1B1F": [
       "int32",
       3
      ],
      "0x1B20": [
       "int16",
       2
      ],
      "0x1B21": [
       "int16",
       2
      ],
      "0x1B22": [
       "bool",
       true
      ],
      "0x1B23": [
       "int16",
       5
      ],
      "0x1B24": [
       "bool",
       false
      ],
      "0x1B25": [
       "real",
       36.0
      ],
      "0x1B29": [
       "tabs",
       []
      ],
      "0x1B2A": [
       "int32",
       0
      ],
      "0x1B2B": [
       "uid",
       41
      ],
      "0x1B2D": [
       "real",
       100.0
      ],
      "0x1B2E": [
       "real",
       133.0
      ],
      "0x1B2F": [
       "real",
       80.0
      ],
      "0x1B30": [
       "real",
       0.0
      ],
      "0x1B31": [
       "real",
       0.0
      ],
      "0x1B32": [
       "real",
       0.0
      ],
      "0x1B33": [
       "real",
       100.0
      ],
      "0x1B34": [
       "real",
       100.0
      ],
      "0x1B35": [
       "real",
       100.0
      ],
      "0x1B37": [
       "int32",
       0
      ],
      "0x1B38": [
       "bool",
       false
      ],
      "0x1B39": [
       "int16",
       0
      ],
      "0x1B3A": [
       "int16",
       2
      ],
      "0x1B3B": [
       "int16",
       2
      ],
      "0x1B3C": [
       "int32",
       0
      ],
      "0x1B3D": [
       "bool",
       false
      ],
      "0x1B40": [
       "bool",
       false
      ],
      "0x1B41": [
       "real",
       100.0
      ],
      "0x1B42": [
       "real",
       100.0
      ],
      "0x1B43": [
       "bool",
       false
      ],
      "0x1B44": [
       "bool",
       false
      ],
      "0x1B4B": [
       "real",
       0.0
      ],
      "0x1B4C": [
       "uid",
       28
      ],
      "0x1B4D": [
       "real",
       1.0
      ],
      "0x1B4E": [
       "real",
       100.0
      ],
      "0x1B4F": [
       "real",
       0.0
      ],
      "0x1B50": [
       "real",
       0.0
      ],
      "0x1B51": [
       "real",
       0.0
      ],
      "0x1B52": [
       "int32",
       1
      ],
      "0x1B53": [
       "uid",
       28
      ],
      "0x1B54": [
       "real",
       1.0
      ],
      "0x1B55": [
       "real",
       100.0
      ],
      "0x1B56": [
       "real",
       0.0
      ],
      "0x1B57": [
       "real",
       0.0
      ],
      "0x1B58": [
       "real",
       0.0
      ],
      "0x1B59": [
       "int32",
       1
      ],
      "0x1B5A": [
       "bool",
       false
      ],
      "0x1B5B": [
       "bool",
       false
      ],
      "0x1B5C": [
       "bool",
       false
      ],
      "0x1B5D": [
       "bool",
       false
      ],
      "0x1B65": [
       "real",
       0.0
      ],
      "0x1B68": [
       "bool",
       true
      ],
      "0x1B6B": [
       "int32",
       3
      ],
      "0x1B71": [
       "stroke",
       [
        8323339,
        4
       ]
      ],
      "0x1B72": [
       "stroke",
       [
        8323339,
        4
       ]
      ],
      "0x1B73": [
       "bool",
       false
      ],
      "0x1B77": [
       "uid",
       25
      ],
      "0x1B78": [
       "real",
       100.0
      ],
      "0x1B79": [
       "bool",
       false
      ],
      "0x1B7B": [
       "uid",
       25
      ],
      "0x1B7C": [
       "real",
       100.0
      ],
      "0x1B7D": [
       "bool",
       false
      ],
      "0x1B7E": [
       "int32",
       0
      ],
      "0x1B85": [
       "bool",
       true
      ],
      "0x1B86": [
       "bool",
       false
      ]
     },
     "name": "[No Paragraph Style]",
     "uid": 44
    },
    {
     "basedOn": 44,
     "name": "[Basic Paragraph]",
     "uid": 45
    },
    {
     "kind": 2,
     "name": "[No Table Style]",
     "uid": 47
    },
    {
     "attrs": {
      "0xB653": [
       "real",
       1.0
      ],
      "0xB654": [
       "uid",
       28
      ],
      "0xB655": [
       "stroke",
       [
        8323339,
        4
       ]
      ],
      "0xB656": [
       "real",
       1.0
      ],
      "0xB657": [
       "uid",
       28
      ],
      "0xB658": [
       "stroke",
       [
        8323339,
        4
       ]
      ],
      "0xB659": [
       "real",
       1.0
      ],
      "0xB65A": [
       "uid",
       28
      ],
      "0xB65B": [
       "stroke",
       [
        8323339,
        4
       ]
      ],
      "0xB65C": [
       "real",
       1.0
      ],
      "0xB65D": [
       "uid",
       28
      ],
      "0xB65E": [
       "stroke",
       [
        8323339,
        4
       ]
      ],
      "0xB662": [
       "real",
       4.0
      ],
      "0xB663": [
       "real",
       -4.0
      ],
      "0xB6AC": [
       "real",
       100.0
      ],
      "0xB6AD": [
       "real",
       100.0
      ],
      "0xB6AE": [
       "real",
       100.0
      ],
      "0xB6AF": [
       "real",
       100.0
      ],
      "0xB6BE": [
       "bool",
       false
      ],
      "0xB6BF": [
       "bool",
       false
      ],
      "0xB6C0": [
       "bool",
       false
      ],
      "0xB6C1": [
       "bool",
       false
      ]
     },
     "basedOn": 47,
     "kind": 2,
     "name": "[Basic Table]",
     "uid": 48
    },
    {
     "kind": 3,
     "name": "[None]",
     "uid": 49
    }
   ],
   "variables": [],
   "version": 1
  }
 },
 "name": "",
 "objectStyles": {
  "22": "[None]",
  "23": "[Basic Graphics Frame]",
  "24": "[Basic Text Frame]"
 },
 "objects": [
  {
   "class": 8323328,
   "uid": 1
  },
  {
   "class": 8323332,
   "uid": 2
  },
  {
   "class": 8323332,
   "uid": 3
  },
  {
   "class": 8323339,
   "uid": 4
  },
  {
   "class": 8323339,
   "uid": 5
  },
  {
   "class": 8323339,
   "uid": 6
  },
  {
   "class": 8323339,
   "uid": 7
  },
  {
   "class": 8323339,
   "uid": 8
  },
  {
   "class": 8323339,
   "uid": 9
  },
  {
   "class": 8323339,
   "uid": 10
  },
  {
   "class": 8323339,
   "uid": 11
  },
  {
   "class": 8323339,
   "uid": 12
  },
  {
   "class": 8323339,
   "uid": 13
  },
  {
   "class": 8323339,
   "uid": 14
  },
  {
   "class": 8323339,
   "uid": 15
  },
  {
   "class": 8323339,
   "uid": 16
  },
  {
   "class": 8323339,
   "uid": 17
  },
  {
   "class": 8323339,
   "uid": 18
  },
  {
   "class": 8323339,
   "uid": 19
  },
  {
   "class": 8323339,
   "uid": 20
  },
  {
   "class": 8323339,
   "uid": 21
  },
  {
   "class": 8323340,
   "uid": 22
  },
  {
   "class": 8323340,
   "uid": 23
  },
  {
   "class": 8323340,
   "uid": 24
  },
  {
   "class": 8323338,
   "uid": 25
  },
  {
   "class": 8323338,
   "uid": 26
  },
  {
   "class": 8323338,
   "uid": 27
  },
  {
   "class": 8323338,
   "uid": 28
  },
  {
   "class": 8323338,
   "uid": 29
  },
  {
   "class": 8323338,
   "uid": 30
  },
  {
   "class": 8323338,
   "uid": 31
  },
  {
   "class": 8323330,
   "uid": 32
  },
  {
   "class": 8323333,
   "uid": 33
  },
  {
   "class": 8323333,
   "uid": 34
  },
  {
   "class": 8323331,
   "uid": 35
  },
  {
   "class": 8323329,
   "uid": 36
  },
  {
   "class": 8323333,
   "uid": 37
  },
  {
   "class": 8323333,
   "uid": 38
  },
  {
   "class": 8323331,
   "uid": 39
  },
  {
   "class": 8323343,
   "uid": 40
  },
  {
   "class": 8323844,
   "uid": 41
  },
  {
   "class": 8323845,
   "uid": 42
  },
  {
   "class": 8323845,
   "uid": 43
  },
  {
   "class": 8323840,
   "uid": 44
  },
  {
   "class": 8323840,
   "uid": 45
  },
  {
   "class": 8323841,
   "uid": 46
  },
  {
   "class": 8323842,
   "uid": 47
  },
  {
   "class": 8323842,
   "uid": 48
  },
  {
   "class": 8323843,
   "uid": 49
  },
  {
   "class": 8323332,
   "uid": 54
  },
  {
   "class": 8323333,
   "uid": 55
  },
  {
   "class": 8323333,
   "uid": 56
  },
  {
   "class": 8323332,
   "uid": 57
  },
  {
   "class": 8323333,
   "uid": 58
  },
  {
   "class": 8323333,
   "uid": 59
  },
  {
   "class": 8323332,
   "uid": 60
  },
  {
   "class": 8323333,
   "uid": 61
  },
  {
   "class": 8323333,
   "uid": 62
  },
  {
   "class": 8323338,
   "uid": 63
  }
 ],
 "pages": {
  "35": {
   "margins": [
    30.6,
    39.6,
    30.6,
    39.6
   ],
   "spread": 32
  },
  "39": {
   "height": 841.8897637795276,
   "labels": {
    "keyed": {
     "QuorvaneID": ""
    },
    "plain": ""
   },
   "margins": [
    30.6,
    39.6,
    30.6,
    39.6
   ],
   "master": 32,
   "spread": 36,
   "width": 595.2755905511812
  }
 },
 "root": 1,
 "sections": {
  "40": {
   "continue": false,
   "startPage": 39
  }
 },
 "spreadLayers": {
  "33": {
   "layer": 2,
   "spread": 32
  },
  "34": {
   "layer": 3,
   "spread": 32
  },
  "37": {
   "layer": 2,
   "spread": 36
  },
  "38": {
   "layer": 3,
   "spread": 36
  },
  "55": {
   "layer": 54,
   "spread": 36
  },
  "56": {
   "layer": 54,
   "spread": 32
  },
  "58": {
   "layer": 57,
   "spread": 36
  },
  "59": {
   "layer": 57,
   "spread": 32
  },
  "61": {
   "layer": 60,
   "spread": 36
  },
  "62": {
   "layer": 60,
   "spread": 32
  }
 },
 "spreads": {
  "32": {
   "baseName": "Master",
   "master": true,
   "pages": [
    35
   ],
   "prefix": "A",
   "spreadLayers": [
    33,
    62,
    59,
    56,
    34
   ]
  },
  "36": {
   "pages": [
    39
   ],
   "spreadLayers": [
    37,
    61,
    58,
    55,
    38
   ]
  }
 },
 "stories": {},
 "strokeStyles": {
  "10": "Thin - Thin",
  "11": "Thick - Thin - Thick",
  "12": "Thin - Thick - Thin",
  "13": "Triple",
  "14": "Dashed (3 and 2)",
  "15": "Dashed (4 and 4)",
  "16": "Left Slant Hash",
  "17": "Right Slant Hash",
  "18": "Straight Hash",
  "19": "Wavy",
  "20": "White Diamond",
  "21": "Japanese Dots",
  "4": "Solid",
  "5": "Dashed",
  "6": "Dotted",
  "7": "Thick - Thin",
  "8": "Thin - Thick",
  "9": "Thick - Thick"
 },
 "version": 2,
 "xml": {
  "next": 2,
  "nodes": [
   {
    "id": 1,
    "tag": "Root"
   }
  ],
  "root": 1
 }
}
)base";

}  // namespace

// Turns the number of a base document into its parsed text, or null when there is no base of that
// number, so a caller has to test the result before using it. Just one number is known here.
// Should a second base be added, the first must go on being answered with its own text, because
// files written against it find it by that number; moving the constant alone would turn their
// lookups into null.
std::shared_ptr<const hostfile::JSONText> FindBaseDocument(int64_t number) {
    // The test stands ahead of the static below, so a call with an unknown number returns at once
    // and does not set off the parse. The number is compared in the 64-bit type it arrives in and
    // is not narrowed first, so a large value cannot be cut down to one that happens to match.
    if (number != kDocumentBase) return nullptr;
    // The text is parsed on the first call that gets this far, and later calls share the result.
    // The language runs the initializer of a local static once even when several threads arrive
    // together: one parses and the others wait. If it throws, the static stays unset and the next
    // call tries again. Nothing called from the initializer may come back into this function, as
    // entering a static's initialization again from within is undefined.
    static const std::shared_ptr<const hostfile::JSONText> base = [] {
        // The object is made non-const because Parse has to fill it. It becomes a pointer to const
        // only when the lambda's result is stored in the static, and by then no non-const handle
        // is left. That matters because all callers share this one object: a change made for one
        // document would show up in the base of every other.
        auto text = std::make_shared<hostfile::JSONText>();
        // The literal needs its named delimiter: a stroke style name such as "Dashed (3 and 2)"
        // holds a parenthesis followed by a quote, which would end a plain raw string early. Its
        // entries refer to each other by UID and must agree. Spread 36 lists spread layers 37, 61,
        // 58, 55, 38, whose layers are 2, 60, 57, 54, 3, the very order of the document's layer
        // list, and master spread 32 follows the same order with 33, 62, 59, 56, 34. The UIDs used
        // also stand in the objects list, which skips 50 to 53.
        text->Parse(kBase1);
        // Handing back the shared pointer keeps the parsed text alive after the local handle goes.
        // The literal it was parsed from has static storage and lasts as long as the program, so
        // its lifetime sets no limit on the result.
        return text;
    }();
    // Returns a copy of the handle, not of the text, so a call after the first costs a reference
    // count and no parsing, and each caller gets the same object. The static keeps its own share
    // until the program's statics are destroyed. Code that may still run at that point should hold
    // on to the returned pointer and not a bare address taken from it.
    return base;
}

}  // namespace docmodel
