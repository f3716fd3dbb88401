/*
 * Answers a Print-Job, Validate-Job or Create-Job request itself when a magnetic track attribute
 * is bad. It returns false so that PAPPL handles every other request, and every request whose
 * tracks pass.
 */
#include "printerapp/job_checks.h"

#include <string>

#include "common/cardjob/card_drawing.h"
#include "printerapp/card_driver.h"

namespace printerapp {

bool CheckJobAttributes(pappl_client_t* client, void*) {
  const ipp_op_t op = papplClientGetOperation(client);
  if (op != IPP_OP_PRINT_JOB && op != IPP_OP_VALIDATE_JOB && op != IPP_OP_CREATE_JOB) return false;
  ipp_t* request = papplClientGetRequest(client);
  // Tracks are numbered 1 to 3 for CheckTrack, while the attribute names are indexed from 0. The
  // first bad track answers the request, marks that attribute unsupported and stops the loop.
  for (int t = 0; t < 3; ++t) {
    ipp_attribute_t* attr = ippFindAttribute(request, kTrackAttributes[t], IPP_TAG_ZERO);
    if (!attr) continue;
    const ipp_tag_t tag = ippGetValueTag(attr);
    const char* text = ippGetString(attr, 0, nullptr);
    std::string why;
    if (ippGetCount(attr) != 1 || (tag != IPP_TAG_TEXT && tag != IPP_TAG_TEXTLANG) || !text)
      why = std::string(kTrackAttributes[t]) + " takes one text value";
    else
      why = cardjob::CheckTrack(t + 1, text);
    // An empty reason, from either check, means this track passes.
    if (why.empty()) continue;
    papplClientRespondIPP(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, "%s", why.c_str());
    papplClientRespondIPPUnsupported(client, attr);
    return true;
  }
  return false;
}

}  // namespace printerapp
