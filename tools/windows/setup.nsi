; The Windows setup, quorvane-setup-x64.exe: made by tools/windows/make-setup.sh,
; which defines VERSION (x.y.z), STAGE (the folder of the programs and DLLs),
; FILES and UNFILES (include files naming every file and folder of STAGE),
; ICON and OUTFILE.
;
; It installs for the current user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Quorvane; run as administrator, for every user into
; Program Files. /CurrentUser and /AllUsers choose on the command line, /S
; installs silently, /AddToPath adds the install folder (where quorvane-cli.exe
; is) to the PATH. The uninstaller removes exactly the files the setup put
; there and is listed under Apps.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Quorvane"
!define PRODUCT_FA "کوروان"
; The Start-menu entry: found by its English and by its Persian name.
!define SHORTCUT "${PRODUCT} (${PRODUCT_FA}).lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PATH_KEY_USER "Environment"
!define PATH_KEY_MACHINE "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "LegalCopyright" "the ${PRODUCT} developers"

; Mixed mode: per machine is possible, per user is the default unless the
; setup runs with an administrator's full rights.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
; MultiUser asks for the highest rights the account has, which shows an
; administrator the elevation prompt on every start. Ask for none: a double
; click installs for the user; "Run as administrator" gives the full token,
; which MultiUser then sees and installs for every user.
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include Sections.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_LANGDLL_ALLLANGUAGES

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\quorvane.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The setup asks which (Persian offered first where Windows is in Persian);
; a silent one takes the system's.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Farsi"
!insertmacro MUI_RESERVEFILE_LANGDLL

; Section names are short (the list is narrow); the descriptions tell more.
LangString SecProgram ${LANG_ENGLISH} "Quorvane"
LangString SecProgram ${LANG_FARSI} "کوروان"
LangString SecProgramText ${LANG_ENGLISH} "The window and the command-line tool quorvane-cli."
LangString SecProgramText ${LANG_FARSI} "پنجره برنامه و ابزار خط فرمان quorvane-cli."
LangString SecPath ${LANG_ENGLISH} "Add to PATH"
LangString SecPath ${LANG_FARSI} "افزودن به PATH"
LangString SecPathText ${LANG_ENGLISH} "Adds the install folder to PATH, so that quorvane-cli runs in any command prompt."
LangString SecPathText ${LANG_FARSI} "پوشه نصب را به PATH مي افزايد تا quorvane-cli در هر خط فرماني اجرا شود."
LangString PathTooLong ${LANG_ENGLISH} "PATH is too long to change safely; the install folder was not added to it."
LangString PathTooLong ${LANG_FARSI} "PATH براي تغيير امن بيش از حد طولاني است؛ پوشه نصب به آن افزوده نشد."
LangString ShortcutDescription ${LANG_ENGLISH} "Total station link: receive, save and upload survey data"
LangString ShortcutDescription ${LANG_FARSI} "ارتباط با توتال استيشن: دريافت، ذخيره و ارسال داده هاي نقشه برداري"

Var PathKey  ; the key of the PATH this install mode changes, under SHCTX

; READ_PATH ROOM: the PATH of this install mode (the user's, or the
; machine's for every user) into $0; $1 is "long" where it cannot be changed
; safely. NSIS strings hold NSIS_MAX_STRLEN characters: ReadRegStr gives an
; empty string for a longer value, and writing that back would lose the
; whole PATH. With ROOM 1 there must be room for the install folder too.
!macro READ_PATH ROOM
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $PathKey "${PATH_KEY_MACHINE}"
  ${Else}
    StrCpy $PathKey "${PATH_KEY_USER}"
  ${EndIf}
  StrCpy $1 ""
  ClearErrors
  ReadRegStr $0 SHCTX $PathKey "Path"
  ${If} ${Errors}
    ; Missing, or too long: whether a value Path is there tells which.
    StrCpy $2 0
    ${Do}
      EnumRegValue $3 SHCTX $PathKey $2
      ${IfThen} $3 == "" ${|} ${ExitDo} ${|}
      ${If} $3 == "Path"
        StrCpy $1 "long"
        ${ExitDo}
      ${EndIf}
      IntOp $2 $2 + 1
    ${Loop}
  ${EndIf}
  !if ${ROOM} == 1
    StrLen $2 $0
    StrLen $3 "$INSTDIR"
    IntOp $2 $2 + $3
    ${If} $2 >= ${NSIS_MAX_STRLEN}
      StrCpy $1 "long"
    ${EndIf}
  !endif
!macroend

Section "!$(SecProgram)" SecProgramId
  SectionIn RO
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\quorvane.exe" "" \
    "$INSTDIR\quorvane.exe" 0 SW_SHOWNORMAL "" "$(ShortcutDescription)"

  ; Listed under Apps (and Programs and Features) for this user or every user.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvane.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "$(SecPath)" SecPathId
  !insertmacro READ_PATH 1
  ${If} $1 == "long"
    DetailPrint "$(PathTooLong)"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(PathTooLong)" /SD IDOK
    Return
  ${EndIf}
  Push $0
  Push "$INSTDIR"
  Call PathWithout
  Pop $0
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR"
  ${Else}
    StrCpy $0 "$0;$INSTDIR"
  ${EndIf}
  WriteRegExpandStr SHCTX $PathKey "Path" $0
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "PathEntry" "$INSTDIR"
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgramId} "$(SecProgramText)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPathId} "$(SecPathText)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; PathWithout: PATH (second on the stack) without the entries equal to FOLDER
; (top), compared without regard to case; empty entries dropped too.
!macro PATH_WITHOUT UN
Function ${UN}PathWithout
  Exch $1  ; folder
  Exch
  Exch $0  ; path
  Push $2  ; result
  Push $3  ; entry
  Push $4  ; character
  StrCpy $2 ""
  StrCpy $3 ""
  loop:
    StrCpy $4 $0 1
    StrCpy $0 $0 "" 1
    ${If} $4 == ";"
    ${OrIf} $4 == ""
      ${If} $3 != ""
      ${AndIf} $3 != $1
      ${AndIf} $3 != "$1\"
        ${If} $2 == ""
          StrCpy $2 $3
        ${Else}
          StrCpy $2 "$2;$3"
        ${EndIf}
      ${EndIf}
      StrCpy $3 ""
      StrCmp $4 "" done loop
    ${EndIf}
    StrCpy $3 "$3$4"
    Goto loop
  done:
  StrCpy $0 $2
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro PATH_WITHOUT ""
!insertmacro PATH_WITHOUT "un."

Function .onInit
  !insertmacro MULTIUSER_INIT
  !insertmacro MUI_LANGDLL_DISPLAY
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AddToPath" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPathId}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; The PATH entry first, while the key still says there is one.
  ReadRegStr $5 SHCTX "${UNINSTALL_KEY}" "PathEntry"
  ${If} $5 != ""
    !insertmacro READ_PATH 0
    ${If} $1 != "long"
      Push $0
      Push $5
      Call un.PathWithout
      Pop $0
      WriteRegExpandStr SHCTX $PathKey "Path" $0
      SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}
  ${EndIf}

  Delete "$SMPROGRAMS\${SHORTCUT}"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay, and so does the folder.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  ; Started without /CurrentUser or /AllUsers: the mode whose uninstall key
  ; names this folder.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != $INSTDIR
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
      Call un.MultiUser.InstallMode.CurrentUser
    ${ElseIf} $1 == $INSTDIR
      Call un.MultiUser.InstallMode.AllUsers
    ${EndIf}
  ${EndIf}
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd
