# The storeys of the house, from the ground up, and the folders on each.
# Every folder under src/ belongs to exactly one storey; a file may include
# headers of its own storey and of the storeys below, never above, and no two
# folders may include each other, directly or round a circle.
set(DUNVELL_STOREYS ground logic uikit windows app)
set(DUNVELL_STOREY_ground store common reportengine)
set(DUNVELL_STOREY_logic context audit users vouchers reports bank masterdata closing
    maintenance online accessories help home desks)
set(DUNVELL_STOREY_uikit uikit)
# Every logic folder's windows/ stands on the UI kit.
set(DUNVELL_STOREY_windows)
foreach(folder ${DUNVELL_STOREY_logic})
    list(APPEND DUNVELL_STOREY_windows ${folder}/windows)
endforeach()
set(DUNVELL_STOREY_app app)
# The command line stands beside the windows, on the logic only.
set(DUNVELL_STOREY_cli cli)
