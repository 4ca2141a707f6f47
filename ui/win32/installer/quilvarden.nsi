; The Windows installer: quilvarden.exe and the console program
; quilvarden-kill.exe for the current user (no
; administrator needed) or for all users, a Start-menu entry, a "Send to"
; shortcut of the installing user, and an uninstaller that removes all of it.
; Built by makensis with:
;   -INPUTCHARSET UTF8 -DQV_EXE=<quilvarden.exe>
;   -DQV_CLI_EXE=<quilvarden-kill.exe> -DQV_OUTFILE=<setup.exe>
;   -DQV_PRODUCT=<product.nsh: name, version, copyright> -DQV_ICON=<.ico>
; On the command line /CurrentUser or /AllUsers choose the mode and /S is
; silent; the uninstaller takes /RemoveSettings to remove the stored
; settings as well.
;
; What the uninstaller removes is what the install made: the three files, the
; installation folder and each folder above it that the install created
; (when they are empty), the two shortcuts and the uninstall entry. The
; program's settings (the values Options and ExtraOptions under
; Software\Tessmark\Quilvarden, the user's and the machine's) are the user's
; data and stay, so that a new install starts with them, unless the user
; ticks "Stored settings" on the uninstaller's components page or passes
; /RemoveSettings.

Unicode true
!include "${QV_PRODUCT}"
!define QV_UNINSTALL_PARENT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define QV_UNINSTALL_KEY "${QV_UNINSTALL_PARENT}\${QV_NAME}"
!define QV_SETTINGS_KEY "Software\${QV_VENDOR}\${QV_NAME}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${QV_NAME}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${QV_UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${QV_UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include Sections.nsh

Name "${QV_NAME} ${QV_VERSION}"
OutFile "${QV_OUTFILE}"
SetCompressor /SOLID lzma
BrandingText "${QV_NAME} ${QV_VERSION}"

!define MUI_ICON "${QV_ICON}"
!define MUI_UNICON "${QV_ICON}"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

; What Explorer's Properties show for the installer itself.
VIProductVersion "${QV_VERSION_QUAD}"
VIFileVersion "${QV_VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${QV_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${QV_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${QV_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${QV_NAME} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${QV_VENDOR}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${QV_COPYRIGHT}"

LangString QV_SETTINGS_SECTION ${LANG_ENGLISH} "Stored settings"
LangString QV_SETTINGS_SECTION ${LANG_RUSSIAN} "Сохранённые настройки"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

; Records in the uninstall entry what the install is about to create besides
; its own files, so that the uninstaller removes exactly that: each folder
; above $INSTDIR that does not exist, the nearest first, as MadeFolder0,
; MadeFolder1 and so on, and MadeUninstallList 1 when the list of uninstall
; entries does not exist (a user's first program installed for that user
; alone). What exists is never recorded, so a second install over the first
; keeps the first one's record.
Function RecordWhatTheInstallMakes
  Push $0
  Push $1
  ClearErrors
  EnumRegKey $0 SHCTX "${QV_UNINSTALL_PARENT}" 0
  ${If} ${Errors}
    WriteRegDWORD SHCTX "${QV_UNINSTALL_KEY}" "MadeUninstallList" 1
  ${EndIf}
  StrCpy $0 "$INSTDIR"
  StrCpy $1 0
  ${Do}
    ${GetParent} "$0" $0
    ${If} $0 == ""
    ${OrIf} ${FileExists} "$0\*.*"
      ${ExitDo}
    ${EndIf}
    WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "MadeFolder$1" "$0"
    IntOp $1 $1 + 1
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd

Section "Install"
  Call RecordWhatTheInstallMakes
  SetOutPath "$INSTDIR"
  File "/oname=quilvarden.exe" "${QV_EXE}"
  File "/oname=quilvarden-kill.exe" "${QV_CLI_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${QV_NAME}.lnk" "$INSTDIR\quilvarden.exe"
  ; "Send to" belongs to the installing user, whatever the mode.
  SetShellVarContext current
  CreateShortcut "$SENDTO\${QV_NAME}.lnk" "$INSTDIR\quilvarden.exe"
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetShellVarContext all
  ${EndIf}
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "DisplayName" "${QV_NAME}"
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "DisplayVersion" "${QV_VERSION}"
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "Publisher" "${QV_VENDOR}"
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quilvarden.exe"
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${QV_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${QV_UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "-un.Program"
  ; A program that still runs is removed at the next restart, and its
  ; folder after it.
  Delete /REBOOTOK "$INSTDIR\quilvarden.exe"
  Delete /REBOOTOK "$INSTDIR\quilvarden-kill.exe"
  Delete "$INSTDIR\uninstall.exe"
  ${If} ${RebootFlag}
    RMDir /REBOOTOK "$INSTDIR"
  ${Else}
    RMDir "$INSTDIR"
  ${EndIf}
  StrCpy $1 0
  ${Do}
    ReadRegStr $0 SHCTX "${QV_UNINSTALL_KEY}" "MadeFolder$1"
    ${IfThen} $0 == "" ${|} ${ExitDo} ${|}
    RMDir "$0"
    IntOp $1 $1 + 1
  ${Loop}
  Delete "$SMPROGRAMS\${QV_NAME}.lnk"
  SetShellVarContext current
  Delete "$SENDTO\${QV_NAME}.lnk"
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetShellVarContext all
  ${EndIf}
  ReadRegDWORD $2 SHCTX "${QV_UNINSTALL_KEY}" "MadeUninstallList"
  DeleteRegKey SHCTX "${QV_UNINSTALL_KEY}"
  ; A list of uninstall entries that the install made goes when no other
  ; entry has joined it.
  ${If} $2 == 1
    DeleteRegKey /ifempty SHCTX "${QV_UNINSTALL_PARENT}"
  ${EndIf}
  ; The uninstaller runs as a copy of itself in a folder of its own under
  ; $TEMP (~nsu*.tmp), both marked for removal at the next restart, the
  ; folder first: not empty yet then, it would stay. Marked once more
  ; here, the copy goes first and the folder after it.
  ${GetFileName} "$EXEDIR" $0
  StrCpy $0 $0 4
  ${If} $0 == "~nsu"
    Delete /REBOOTOK "$EXEPATH"
    RMDir /REBOOTOK "$EXEDIR"
  ${EndIf}
SectionEnd

; The settings record as the program keeps it: in the user's key, or in the
; machine's where the program may write there. Only the program's own values
; go; a key goes when nothing else is left in it.
!macro QV_REMOVE_SETTINGS ROOT
  DeleteRegValue ${ROOT} "${QV_SETTINGS_KEY}" "Options"
  DeleteRegValue ${ROOT} "${QV_SETTINGS_KEY}" "ExtraOptions"
  DeleteRegKey /ifempty ${ROOT} "${QV_SETTINGS_KEY}"
  DeleteRegKey /ifempty ${ROOT} "Software\${QV_VENDOR}"
!macroend

Section /o "un.$(QV_SETTINGS_SECTION)" un_settings
  !insertmacro QV_REMOVE_SETTINGS HKCU
  !insertmacro QV_REMOVE_SETTINGS HKLM
SectionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 "/RemoveSettings" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${un_settings}
  ${EndIf}
FunctionEnd
