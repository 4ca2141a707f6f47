; The Windows installer: quilvarden.exe for the current user (no
; administrator needed) or for all users, a Start-menu entry, a "Send to"
; shortcut of the installing user, and an uninstaller that removes all of it.
; Built by makensis with:
;   -INPUTCHARSET UTF8 -DQV_EXE=<quilvarden.exe> -DQV_OUTFILE=<setup.exe>
;   -DQV_PRODUCT=<product.nsh: name, version, copyright> -DQV_ICON=<.ico>
;   /CurrentUser or /AllUsers choose the mode on the command line; /S is
;   silent.

Unicode true
!include "${QV_PRODUCT}"
!define QV_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${QV_NAME}"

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

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File "/oname=quilvarden.exe" "${QV_EXE}"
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
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quilvarden.exe"
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${QV_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${QV_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${QV_UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\quilvarden.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${QV_NAME}.lnk"
  SetShellVarContext current
  Delete "$SENDTO\${QV_NAME}.lnk"
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetShellVarContext all
  ${EndIf}
  DeleteRegKey SHCTX "${QV_UNINSTALL_KEY}"
SectionEnd
