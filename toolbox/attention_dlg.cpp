/*
 * Fills the attention dialog's text item with the caller's chosen string when the dialog
 * initialises.
 */
#include "toolbox/attention_dlg.h"

#include "toolbox/resources.h"

CAttentionDlg::CAttentionDlg(unsigned string_id)
    : Dialog(toolbox::AttentionTemplate()), string_id_(string_id) {}

void CAttentionDlg::OnInitDialog() {
  SetItemText(toolbox::IDC_ATTENTION_TEXT, toolbox::LoadString(string_id_));
  SetForeground();
}
