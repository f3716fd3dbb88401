// Layout of the driver settings record: the system's public device-mode part
// (wide or narrow) followed by the driver's 1120-byte private part. Offsets
// are given for the wide form; SettingsRecord maps them onto the narrow form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace devmode {

// The narrow public part is 64 bytes shorter than the wide one; SettingsRecord maps wide offsets
// onto it.
enum class Form { Wide, Narrow };

inline constexpr std::size_t kWidePublicSize = 220;
inline constexpr std::size_t kNarrowPublicSize = 156;
inline constexpr std::size_t kPrivateSize = 1120;
inline constexpr std::size_t kWideRecordSize = kWidePublicSize + kPrivateSize;      // 1340
inline constexpr std::size_t kNarrowRecordSize = kNarrowPublicSize + kPrivateSize;  // 1276
// Public names are 32 characters: 64 bytes in the wide form and 32 in the narrow one, as NameBytes
// in the merge computes.
inline constexpr std::size_t kNameChars = 32;
// Each smart path is 64 16-bit characters, so 128 bytes, which is the gap between kSmartPath1 and
// kSmartPath2.
inline constexpr std::size_t kPathChars = 64;

// The record's size word (off::kSize) must hold this value; the invariant check compares against
// it.
constexpr std::size_t PublicSize(Form f) {
  return f == Form::Wide ? kWidePublicSize : kNarrowPublicSize;
}
constexpr std::size_t RecordSize(Form f) { return PublicSize(f) + kPrivateSize; }

// Public part, wide offsets.
namespace off {
// The device name fills 64 wide bytes, up to kSpecVersion.
inline constexpr std::size_t kDeviceName = 0;
inline constexpr std::size_t kSpecVersion = 64;
inline constexpr std::size_t kDriverVersion = 66;
inline constexpr std::size_t kSize = 68;
inline constexpr std::size_t kDriverExtra = 70;
// The dmFields word. The merge takes a public field only when its bit is set in both the target
// and the incoming record, except the paper lengths, which need their bits only in the incoming
// one.
inline constexpr std::size_t kFields = 72;
inline constexpr std::size_t kOrientation = 76;
// Values from kFirstCardPaper up name a card-list entry and must agree with kFormIndex.
inline constexpr std::size_t kPaperSize = 78;
inline constexpr std::size_t kPaperLength = 80;
inline constexpr std::size_t kPaperWidth = 82;
inline constexpr std::size_t kScale = 84;
inline constexpr std::size_t kCopies = 86;
inline constexpr std::size_t kDefaultSource = 88;
inline constexpr std::size_t kPrintQuality = 90;
inline constexpr std::size_t kColor = 92;
inline constexpr std::size_t kDuplex = 94;
inline constexpr std::size_t kYResolution = 96;
inline constexpr std::size_t kTTOption = 98;
inline constexpr std::size_t kCollate = 100;
// Public form name: 64 bytes wide, 32 narrow; the merge copies or clears exactly that many.
inline constexpr std::size_t kFormName = 102;
inline constexpr std::size_t kICMMethod = 188;
inline constexpr std::size_t kICMIntent = 192;

// Private part, wide offsets (private offset + 220).
inline constexpr std::size_t kSignature = 220;
// The capability words are Fixed fields, so a merged record must still hold their defaults.
inline constexpr std::size_t kModelCaps = 224;
inline constexpr std::size_t kJobOptions = 228;
// The invariant check requires this to equal kFormIndex.
inline constexpr std::size_t kCardSizeIndex = 232;
inline constexpr std::size_t kFormFlags = 236;
// Must be 0 in every merged record.
inline constexpr std::size_t kFormNamePtr = 240;
inline constexpr std::size_t kFormNamePrivate = 244;
inline constexpr std::size_t kFormIndex = 308;
inline constexpr std::size_t kFormWidth = 312;
inline constexpr std::size_t kFormLength = 316;
// Four i32 coordinates, 16 bytes, ending at 336.
inline constexpr std::size_t kFormArea = 320;  // left, top, right, bottom
inline constexpr std::size_t kRequestedWidth = 336;
inline constexpr std::size_t kRequestedLength = 340;
inline constexpr std::size_t kRequestedArea = 344;
inline constexpr std::size_t kRibbonType = 360;
inline constexpr std::size_t kResolutionMode = 364;
inline constexpr std::size_t kDyeSubIntensity = 368;
inline constexpr std::size_t kLaminateSide = 372;
inline constexpr std::size_t kLaminateType = 376;
inline constexpr std::size_t kLaminateDwell1 = 380;
inline constexpr std::size_t kLaminateDwell2 = 382;
inline constexpr std::size_t kLaminateTemp1 = 384;
inline constexpr std::size_t kLaminateTemp2 = 386;
// Three 32-bit words, 388 to 400; TrackFormatValid checks each 3-bit group.
inline constexpr std::size_t kTrackFormat = 388;  // 3 words
inline constexpr std::size_t kColorMatching = 400;
// 18 two-byte values, 404 to 440; the merge validates them element by element.
inline constexpr std::size_t kPictureControls = 404;  // 18 x i16
inline constexpr std::size_t kResinDither = 440;
inline constexpr std::size_t kHorizontalOffset = 444;
inline constexpr std::size_t kVerticalOffset = 448;
inline constexpr std::size_t kModelCaps2 = 456;
inline constexpr std::size_t kJobOptions2 = 460;
// resinHeatFront is split: four i32 elements here, 464 to 480, and four at kResinHeatFrontHigh.
// FindField returns the entry for an element, and first_index gives its position, so element 5 is
// slot 1 of the high entry.
inline constexpr std::size_t kResinHeatFrontLow = 464;  // elements 0..3
inline constexpr std::size_t kMagEncodingMode = 480;
inline constexpr std::size_t kLaminateDwell3 = 508;
inline constexpr std::size_t kLaminateTemp3 = 510;
inline constexpr std::size_t kModelCaps3 = 524;
inline constexpr std::size_t kAreaOptions = 528;
inline constexpr std::size_t kCustomWidth = 532;
inline constexpr std::size_t kCustomLength = 536;
inline constexpr std::size_t kMediaCode = 540;
inline constexpr std::size_t kPositionAdjust = 548;
// Each area block is five 16-byte rects, 80 bytes, which is why the next block starts 80 bytes
// later (588, 668, 748, 828).
inline constexpr std::size_t kOverlayAreasFront = 588;  // 5 rects
inline constexpr std::size_t kOverlayAreasBack = 668;
inline constexpr std::size_t kBlackAreasFront = 748;
inline constexpr std::size_t kBlackAreasBack = 828;
inline constexpr std::size_t kResinHeatFrontHigh = 916;  // elements 4..7
// Two 128-byte paths: 932 to 1060 and 1060 to 1188.
inline constexpr std::size_t kSmartPath1 = 932;
inline constexpr std::size_t kSmartPath2 = 1060;
inline constexpr std::size_t kModelCaps4 = 1192;
inline constexpr std::size_t kJobOptions4 = 1196;
// Eight i32, 1204 to 1236. These come only from records that reach the last tier; a record
// stopping one tier short gets the front values copied here.
inline constexpr std::size_t kResinHeatBack = 1204;  // 8 x i32
inline constexpr std::size_t kOverlayHeat = 1240;
// The last field; the wide record ends at 1340.
inline constexpr std::size_t kColorAdjustment = 1316;
}  // namespace off

// dmFields bits.
inline constexpr std::uint32_t DM_ORIENTATION = 0x1;
inline constexpr std::uint32_t DM_PAPERSIZE = 0x2;
// MergePaper sets both length bits together when it takes the lengths; the finished record must
// not keep either bit.
inline constexpr std::uint32_t DM_PAPERLENGTH = 0x4;
inline constexpr std::uint32_t DM_PAPERWIDTH = 0x8;
inline constexpr std::uint32_t DM_SCALE = 0x10;
inline constexpr std::uint32_t DM_COPIES = 0x100;
inline constexpr std::uint32_t DM_DEFAULTSOURCE = 0x200;
inline constexpr std::uint32_t DM_PRINTQUALITY = 0x400;
inline constexpr std::uint32_t DM_COLOR = 0x800;
inline constexpr std::uint32_t DM_DUPLEX = 0x1000;
inline constexpr std::uint32_t DM_YRESOLUTION = 0x2000;
inline constexpr std::uint32_t DM_TTOPTION = 0x4000;
inline constexpr std::uint32_t DM_COLLATE = 0x8000;
inline constexpr std::uint32_t DM_FORMNAME = 0x10000;
inline constexpr std::uint32_t DM_ICMMETHOD = 0x800000;
inline constexpr std::uint32_t DM_ICMINTENT = 0x1000000;
inline constexpr std::uint32_t DM_DITHERTYPE = 0x4000000;

inline constexpr std::int16_t DMORIENT_PORTRAIT = 1;
inline constexpr std::int16_t DMORIENT_LANDSCAPE = 2;
inline constexpr std::int16_t DMDUP_SIMPLEX = 1;
// A card paper value minus this gives the form index: 257 is entry 0, 260 is entry 3.
inline constexpr std::int16_t kFirstCardPaper = 257;  // dmPaperSize of card-list entry 0

// ReachedTier compares a little-endian 32-bit load at kSignature with this; on a mismatch the
// whole private part is ignored.
inline constexpr std::uint32_t kSignatureValue = 0x4F454D44;  // "DMEO"
inline constexpr std::uint16_t kSpecVersion = 0x0401;
// Equals the version of the last entry in the merge's tier table.
inline constexpr std::uint16_t kDriverVersion = 0x0153;

// The Orvane's capability words. They are fixed properties of the model and
// never come from an incoming record.
struct ModelDescription {
  std::uint32_t modelCaps;
  std::uint32_t modelCaps2;
  std::uint32_t modelCaps3;
  std::uint32_t modelCaps4;
  // Resolution in both directions, from the model's single table entry.
  std::int32_t resolutionX;  // the model's one resolution table entry
  std::int32_t resolutionY;
};
inline constexpr ModelDescription kOrvaneModel{0x60018500, 0x001A31F3, 0x00001800,
                                               0x00000808, 300,        300};

// Capability and option bits the driver reads.
namespace bits {
// Each constant notes the words it is tested in. The same bit value means different things in
// different words: 0x100 is kFrontRotation in modelCaps but kPositionBlock in modelCaps2.
inline constexpr std::uint32_t kFrontRotation = 0x100;        // modelCaps, jobOptions
inline constexpr std::uint32_t kMirror = 0x200;               // modelCaps, jobOptions
// Two bits, 0x800 and 0x1000, tested together.
inline constexpr std::uint32_t kLaminator = 0x1800;           // modelCaps
inline constexpr std::uint32_t kMagEncoder = 0x8000;          // modelCaps
inline constexpr std::uint32_t kEncodeOnlyAllowed = 0x10000;  // modelCaps
inline constexpr std::uint32_t kBackRotation = 0x40000000;    // modelCaps, jobOptions
inline constexpr std::uint32_t kOverlayFront = 0x400;         // jobOptions
inline constexpr std::uint32_t kOverlayBack = 0x20000000;     // jobOptions

inline constexpr std::uint32_t kFlipper = 0x1;              // modelCaps2
inline constexpr std::uint32_t kBackOnly = 0x2;             // modelCaps2, jobOptions2
inline constexpr std::uint32_t kMagPadding = 0x10;          // modelCaps2, jobOptions2
inline constexpr std::uint32_t kCodingQ = 0x20;             // modelCaps2, jobOptions2
inline constexpr std::uint32_t kEncodeOnly = 0x40;          // modelCaps2, jobOptions2
inline constexpr std::uint32_t kCodingW = 0x80;             // modelCaps2; jobOptions2 picks "w"
inline constexpr std::uint32_t kPositionBlock = 0x100;      // modelCaps2
inline constexpr std::uint32_t kPassThrough = 0x1000;       // modelCaps2, jobOptions2
inline constexpr std::uint32_t kCodingGreater = 0x20000;    // modelCaps2, jobOptions2
inline constexpr std::uint32_t kProtectiveFront = 0x80000;  // jobOptions2; modelCaps2: panel
inline constexpr std::uint32_t kProtectiveBack = 0x100000;  // jobOptions2

inline constexpr std::uint32_t kEarlyFlip = 0x8;        // modelCaps4, jobOptions4
inline constexpr std::uint32_t kLongFlip = 0x800;       // modelCaps4
inline constexpr std::uint32_t kMultiCallText = 0x400;  // jobOptions4
}  // namespace bits

}  // namespace devmode
