// Driver enable: the capability query and the 14-entry function table.
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "render/driver/entry_points.h"

namespace render {
namespace {

// Turns any function pointer into the untyped pointer a DRVFN entry holds.
void* Fn(auto f) { return reinterpret_cast<void*>(f); }

// Maps each engine index to its handler. DrvNextBand shares DrvStartBanding's handler.
DRVFN kFunctions[] = {
    {INDEX_DrvEnablePDEV, Fn(&DrvEnablePDEV)},
    {INDEX_DrvCompletePDEV, Fn(&DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Fn(&DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Fn(&DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Fn(&DrvDisableSurface)},
    {INDEX_DrvResetPDEV, Fn(&DrvResetPDEV)},
    {INDEX_DrvTextOut, Fn(&DrvTextOut)},
    {INDEX_DrvStartDoc, Fn(&DrvStartDoc)},
    {INDEX_DrvStartPage, Fn(&DrvStartPage)},
    {INDEX_DrvSendPage, Fn(&DrvSendPage)},
    {INDEX_DrvEndDoc, Fn(&DrvEndDoc)},
    {INDEX_DrvStartBanding, Fn(&DrvStartBanding)},
    {INDEX_DrvNextBand, Fn(&DrvStartBanding)},
    {INDEX_DrvEscape, Fn(&DrvEscape)},
};
// Ties the count reported by EnableDriver to the table's length.
static_assert(std::size(kFunctions) == 14);

constexpr ULONG kMinEnableDataSize = 12;

}  // namespace

BOOL QueryDriverInfo(DWORD mode, void* buffer, DWORD size, DWORD* needed) {
  if (mode != DRVQUERY_USERMODE) return platform::Fail(ERROR_INVALID_PARAMETER);
  // The needed size is written before the buffer check, so a caller with a short or null buffer
  // still learns that one DWORD is needed.
  if (needed) *needed = sizeof(DWORD);
  if (!buffer || size < sizeof(DWORD)) return platform::Fail(ERROR_INSUFFICIENT_BUFFER);
  *static_cast<DWORD*>(buffer) = 1;  // a user-mode driver
  return TRUE;
}

BOOL EnableDriver(ULONG engine_version, ULONG size, DRVENABLEDATA* data) {
  // An engine older than the NT5 DDI level, a short enable block, or a null block fails with
  // ERROR_BAD_DRIVER_LEVEL.
  if (engine_version < DDI_DRIVER_VERSION_NT5 || size < kMinEnableDataSize || !data) {
    return platform::Fail(ERROR_BAD_DRIVER_LEVEL);
  }
  data->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  data->c = static_cast<ULONG>(std::size(kFunctions));
  data->pdrvfn = kFunctions;
  return TRUE;
}

// Banding is not used: the whole page is one surface.
BOOL DrvStartBanding(SURFOBJ*, POINTL*) { return TRUE; }

}  // namespace render
