; One game's Windows installer. Built by the `installers` target
; (tools/windows/packaging.cmake), which defines GAME (gridsiege), TITLE (Gridsiege), VERSION,
; VERSION4 (1.2.3.0), YEAR, EXTENSION (gsreplay: the game's replay files), STAGE (the folder
; to install: the program, its data, LICENSE.txt), ICON, UNINSTALL_LIST (an include that deletes
; exactly the staged files), LICENCE_PAGE (LICENSE.txt with its paragraphs on one line each, for
; the licence page to wrap), SIGN and OUTFILE.
;
; The player installs for themselves (no administrator rights: under their own application
; folder) or for everyone (Program Files); silently with /S, where /CurrentUser or /AllUsers
; picks, and administrators get the per-machine install by default. The uninstaller is told the
; mode on its command line by the registry entry that names it. An installed copy is marked by
; .kit-installed beside the program: it keeps the player's files in the player's application
; data folder, wherever it is installed, so the uninstaller never meets a score. The game's
; replay files open with the installed program (a double click plays one); the uninstaller takes
; that back only while it is still this copy's.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS Win10

!define PUBLISHER "Textgames Studio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\textgames.${TITLE}"
; The replay files' extension and the file class it names, under SHCTX's Software\Classes.
!define EXTENSION_KEY "Software\Classes\.${EXTENSION}"
!define REPLAY_CLASS "textgames.${TITLE}.replay"
!define REPLAY_CLASS_KEY "Software\Classes\${REPLAY_CLASS}"
!define OPEN_REPLAY '"$INSTDIR\${GAME}.exe" "%1"'

Name "${TITLE}"
Caption "${TITLE} Setup"
UninstallCaption "${TITLE} Uninstall"
OutFile "${OUTFILE}"
; SIGN (tools/windows/sign.sh) signs the installer and the uninstaller it carries, when a
; certificate is given, and leaves them as they are when not.
!finalize '"${SIGN}" "%1"' = 0
!uninstfinalize '"${SIGN}" "%1"' = 0
BrandingText "${TITLE} ${VERSION}"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${TITLE}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${TITLE} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) ${YEAR} ${PUBLISHER}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${TITLE}"
; A second run offers the folder and the mode of the copy already there.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_PAGE_CUSTOMFUNCTION_PRE plain_caption
!include MultiUser.nsh
!include MUI2.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; Each page's caption is the window's own: the pages would add a blank after it.
!define MUI_WELCOMEPAGE_TEXT \
  "This installs ${TITLE} ${VERSION} on this computer, for you alone or for everyone using it.$\r$\n$\r$\nClick Next to continue."
!define MUI_PAGE_CUSTOMFUNCTION_SHOW plain_caption
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "Licence"
!define MUI_PAGE_HEADER_SUBTEXT "Please read the licence terms before installing ${TITLE}."
!define MUI_LICENSEPAGE_TEXT_TOP "The games' notice and the licence of their built-in font."
!define MUI_LICENSEPAGE_TEXT_BOTTOM \
  "If you accept the terms of the licence, click I Agree to continue. You must accept them to install ${TITLE}."
!define MUI_PAGE_CUSTOMFUNCTION_SHOW plain_caption
!insertmacro MUI_PAGE_LICENSE "${LICENCE_PAGE}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!define MUI_PAGE_CUSTOMFUNCTION_SHOW plain_caption
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_SHOW plain_caption
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${GAME}.exe"
!define MUI_FINISHPAGE_RUN_FUNCTION run_as_player
!define MUI_PAGE_CUSTOMFUNCTION_SHOW plain_caption
!insertmacro MUI_PAGE_FINISH

!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.plain_caption
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.plain_caption
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Function plain_caption
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^SetupCaption)"
FunctionEnd

Function un.plain_caption
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^UninstallCaption)"
FunctionEnd

; The installer may run with an administrator's rights, which the game must not have: an
; administrator's copy of the game is started by the desktop's shell (Explorer), as the player.
Function run_as_player
  ${If} $MultiUser.Privileges == "Admin"
  ${OrIf} $MultiUser.Privileges == "Power"
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\${GAME}.exe"'
  ${Else}
    Exec '"$INSTDIR\${GAME}.exe"'
  ${EndIf}
FunctionEnd

; Tells Explorer that a file type changed, so that its icons and open commands take it at once.
!macro associations_changed
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)' ; SHCNE_ASSOCCHANGED
!macroend

; Deletes KEY of SHCTX when nothing is left in it: no key under it and no value, not even its
; default. Past the last key the enumeration gives an empty name; the default value's name is
; empty too, so an empty first value's name is looked up as the default.
!macro delete_key_if_empty KEY
  ClearErrors
  EnumRegKey $0 SHCTX "${KEY}" 0
  ${IfNot} ${Errors}
  ${AndIf} $0 == ""
    EnumRegValue $0 SHCTX "${KEY}" 0
    ${If} $0 == ""
      ClearErrors
      ReadRegStr $0 SHCTX "${KEY}" ""
      ${If} ${Errors}
        ClearErrors
        ReadRegDWORD $0 SHCTX "${KEY}" ""
        ${If} ${Errors}
          DeleteRegKey SHCTX "${KEY}"
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "${TITLE}"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  FileOpen $0 "$INSTDIR\.kit-installed" w
  FileWrite $0 "Installed by the ${TITLE} installer: the player's files are kept in %APPDATA%.$\r$\n"
  FileClose $0
  SetFileAttributes "$INSTDIR\.kit-installed" HIDDEN
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${TITLE}.lnk" "$INSTDIR\${GAME}.exe" "" "$INSTDIR\${GAME}.exe" 0

  ; SHCTX is HKLM for everyone's copy, HKCU for the player's own.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${GAME}.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; The replay files: a class of the game's own, with the program's icon and its open command,
  ; which the extension names as its own and among those it may open with.
  WriteRegStr SHCTX "${REPLAY_CLASS_KEY}" "" "${TITLE} replay"
  WriteRegStr SHCTX "${REPLAY_CLASS_KEY}\DefaultIcon" "" "$INSTDIR\${GAME}.exe,0"
  WriteRegStr SHCTX "${REPLAY_CLASS_KEY}\shell\open\command" "" '${OPEN_REPLAY}'
  WriteRegStr SHCTX "${EXTENSION_KEY}" "" "${REPLAY_CLASS}"
  WriteRegStr SHCTX "${EXTENSION_KEY}\OpenWithProgids" "${REPLAY_CLASS}" ""
  !insertmacro associations_changed
SectionEnd

Section "Uninstall"
  ; Only what the installer put there and what the kit makes beside the program (its lock and
  ; a save's leftover temporary files): a folder the player chose is never emptied wholesale,
  ; and a score is never deleted.
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\.kit-installed"
  Delete "$INSTDIR\.kit-lock"
  Delete "$INSTDIR\.HS.tmp*"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${TITLE}.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"

  ; The replay files' class goes only while it opens this copy's program: a copy of the game
  ; installed elsewhere since then has it now. The extension keeps whatever another program put
  ; there, and goes when nothing is left in it.
  ReadRegStr $0 SHCTX "${REPLAY_CLASS_KEY}\shell\open\command" ""
  ${If} $0 == '${OPEN_REPLAY}'
    DeleteRegKey SHCTX "${REPLAY_CLASS_KEY}"
    ReadRegStr $0 SHCTX "${EXTENSION_KEY}" ""
    ${If} $0 == "${REPLAY_CLASS}"
      DeleteRegValue SHCTX "${EXTENSION_KEY}" ""
    ${EndIf}
    DeleteRegValue SHCTX "${EXTENSION_KEY}\OpenWithProgids" "${REPLAY_CLASS}"
    !insertmacro delete_key_if_empty "${EXTENSION_KEY}\OpenWithProgids"
    !insertmacro delete_key_if_empty "${EXTENSION_KEY}"
    !insertmacro associations_changed
  ${EndIf}
SectionEnd
