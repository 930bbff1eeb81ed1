#pragma once

// The editing commands of adjust mode, one file per command family; they work
// on the current mnemo through the edit host (editseams.h).
//
// How the main window wires them (it implements TEditHost, its selection
// through TDesignerEditSelection over the designer's, its class lookups
// through classlookup.h, its clipboard a TSystemClipboard):
//   UndoAction          UndoActionExecute; update: UndoActionUpdate (enabled, hint)
//   CopyAction          CopyActionExecute
//   CutAction           CutActionExecute
//   PasteAction         PasteActionExecute(Stored); update and the pop-up
//                       menu's opening: PasteActionUpdate
//   PasteMenuItem       PasteMenuItemClick (pop-up placement)
//   DeleteAction        DeleteActionExecute
//   BringToFrontAction  BringToFrontActionExecute
//   SendToBackAction    SendToBackActionExecute
//   SelectAllAction     SelectAllActionExecute; update: SelectAllActionUpdate
//   MOPropAction        MOPropActionExecute(the object under the cursor or null)
//   AdjustObjectPaletteAction  AdjustObjectPaletteActionExecute / ...Update
//   class insert actions       InsertObjectAtCenter(the action's class ID)
//   InsertItem, InsertMOMenuItem  BuildInsertMenu, the pop-up one with
//                       OnInsertMOMenuItemClick as its pick
//   designer OnDragOver / OnDragDrop  DesignerDragOver / DesignerDragDrop
//   designer double click, objects tree  EditObjectProperties(.., false, false, ..)
//   ShowNewObjectEditWindow  EditObjectProperties(.., the new control, true,
//                       true, point, its IMOAdjust)
//   GroupAction, UnGroupAction  GroupActionExecute, UnGroupActionExecute
//   AlignAction         AlignActionExecute (the host shows TAlignmentForm)
//   UpdateGroupFrame    TGroupFrame::Update; Escape: HandleMouseUp(true);
//                       Shift+arrows: ResizeGroupWidth/Height(±1, false, true)
//   ChangeMainPasspAction, ShiftMainPasspAction, ChangeMainPasspStationIDAction,
//   ChangeMainPasspGroupIDAction  the four commands of passpshift.h (the host
//                       asks through TShiftPasspForm)

#include "alignment.h"
#include "classlookup.h"
#include "deletezorder.h"
#include "editseams.h"
#include "grouping.h"
#include "groupresize.h"
#include "insertion.h"
#include "objectclipboard.h"
#include "passpshift.h"
#include "undoreplay.h"
