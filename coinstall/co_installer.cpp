#include "coinstall/co_installer.h"

#include <vector>

#include "coinstall/profile_utility.h"
#include "common/printer/printer.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace coinstall {

DWORD CoInstaller(DI_FUNCTION function, HDEVINFO set, SP_DEVINFO_DATA* element,
                  COINSTALLER_CONTEXT_DATA* context) {
  if (function != DIF_NEWDEVICEWIZARD_FINISHINSTALL) return NO_ERROR;
  // The printer exists only once the class installer has run: ask to be
  // called again after it.
  if (!context || !context->PostProcessing) return ERROR_DI_POSTPROCESSING_REQUIRED;

  SP_DRVINFO_DATA_V1_A driver{};
  driver.cbSize = sizeof driver;
  if (!SetupDiGetSelectedDriverA(set, element, &driver)) return NO_ERROR;
  // Only the fixed part is wanted. The structure itself holds it, aligned
  // and with its padding, where a byte array of the fixed size would not.
  SP_DRVINFO_DETAIL_DATA_A detail{};
  detail.cbSize = kDrvInfoDetailFixedSize;
  DWORD required = 0;
  if (!SetupDiGetDriverInfoDetailA(set, element, &driver, &detail, kDrvInfoDetailFixedSize,
                                   &required) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return NO_ERROR;

  driver.Description[sizeof driver.Description - 1] = '\0';
  std::vector<std::string> printers;
  CPrinter any("");
  any.EnumPrinterNames(driver.Description, printers);
  // The list runs from the last enumerated printer to the first; the one
  // the spooler lists first is set up.
  if (!printers.empty()) RunProfileUtility(driver.Description, printers.back());
  return NO_ERROR;
}

void VendorSetup(const std::string& printer_name) {
  CPrinter printer(printer_name);
  const char* driver = printer.GetDriverName();
  RunProfileUtility(driver ? driver : "", printer_name);
}

}  // namespace coinstall
