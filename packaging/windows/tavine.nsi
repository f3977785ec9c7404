; The Windows installer of Tavine (NSIS 3, UTF-8 source): the game in
; Program Files, a Start-menu entry, and an uninstaller registered with
; Add/Remove Programs. The entry starts tavine-launcher.exe, which runs the
; game in the player's own folder, %LOCALAPPDATA%\Tavine, with a copy of the
; game data, because the game keeps its progress ("sa") in its working folder
; and the installation folder is not the player's to write.
;
;   makensis -INPUTCHARSET UTF8 -DVERSION=X.Y.Z -DSTAGE=DIR -DOUTFILE=FILE tavine.nsi
;
; STAGE holds Tavine/ (the portable game, as in the zip) and installer/
; (the launcher and the game's icon, which tavine.exe does not carry). Silent use: setup.exe /S [/D=FOLDER]; uninstall.exe /S
; keeps the player's progress, uninstall.exe /S /REMOVEPROGRESS deletes it.

Unicode true
; The game is 64-bit only; so is its installer, which puts it in the 64-bit
; Program Files and registers it in the 64-bit registry view.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavine"

Name "Tavine"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tavine"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Tavine ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Tavine"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Tavine ${VERSION} setup"
VIAddVersionKey /LANG=0 "CompanyName" "The Tavine project"
VIAddVersionKey /LANG=0 "LegalCopyright" "The Tavine project (MIT; game content CC BY 4.0)"

!define MUI_ICON "${STAGE}/installer/tavine.ico"
!define MUI_UNICON "${STAGE}/installer/tavine.ico"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one used when Windows speaks neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

; The Start-menu entry's name and tip, as the desktop entry of the Linux build.
LangString ENTRY_NAME ${LANG_ENGLISH} "Tavine"
LangString ENTRY_NAME ${LANG_JAPANESE} "Tavine～"
LangString ENTRY_TIP ${LANG_ENGLISH} "Type the romaji of Japanese words to defeat your opponents"
LangString ENTRY_TIP ${LANG_JAPANESE} "ローマ字で日本語を打ち込んで相手を倒すタイピング対戦ゲーム"
LangString GAME_SECTION ${LANG_ENGLISH} "Tavine"
LangString GAME_SECTION ${LANG_JAPANESE} "Tavine～"
LangString PROGRESS_SECTION ${LANG_ENGLISH} "Also delete my progress"
LangString PROGRESS_SECTION ${LANG_JAPANESE} "進行状況も削除"
LangString PROGRESS_TIP ${LANG_ENGLISH} "Your progress and the game's data copied for you, in %LOCALAPPDATA%\Tavine. Left unticked, they stay for a later installation."
LangString PROGRESS_TIP ${LANG_JAPANESE} "%LOCALAPPDATA%\Tavine にある進行状況とゲームデータのコピーです。選ばなければ、次にインストールしたときのために残します。"

Section "-Tavine"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}/Tavine/tavine.exe"
  File "${STAGE}/installer/tavine-launcher.exe"
  File "${STAGE}/installer/tavine.ico"
  File "${STAGE}/Tavine/ga"
  File "${STAGE}/Tavine/wa"
  File "${STAGE}/Tavine/ta"
  File "${STAGE}/Tavine/type"
  File "${STAGE}/Tavine/README.txt"
  File "${STAGE}/Tavine/LICENSE.txt"
  File "${STAGE}/Tavine/LICENSE-data.txt"
  SetOutPath "$INSTDIR\fonts"
  File "${STAGE}/Tavine/fonts/ipag.ttf"
  File "${STAGE}/Tavine/fonts/IPA_Font_License_Agreement_v1.0.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; One entry for every user; the launcher finds each player's own folder.
  SetOutPath "$INSTDIR"
  Delete "$SMPROGRAMS\Tavine.lnk"
  Delete "$SMPROGRAMS\Tavine～.lnk"
  CreateShortCut "$SMPROGRAMS\$(ENTRY_NAME).lnk" "$INSTDIR\tavine-launcher.exe" "" \
    "$INSTDIR\tavine.ico" 0 SW_SHOWNORMAL "" "$(ENTRY_TIP)"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "$(ENTRY_NAME)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Tavine project"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavine.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Only when asked: the progress of the player running the uninstaller.
Section /o "un.$(PROGRESS_SECTION)" SEC_PROGRESS
  SetShellVarContext current
  ${If} $LOCALAPPDATA != ""
    RMDir /r "$LOCALAPPDATA\Tavine"
  ${EndIf}
SectionEnd

; The installed files are removed one by one, never the folder with whatever
; else it holds, since a player may have chosen a folder of their own. The
; installation folder goes last, so that its end shows the uninstaller's.
Section "-un.Tavine"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Tavine.lnk"
  Delete "$SMPROGRAMS\Tavine～.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Delete "$INSTDIR\tavine.exe"
  Delete "$INSTDIR\tavine-launcher.exe"
  Delete "$INSTDIR\tavine.ico"
  Delete "$INSTDIR\ga"
  Delete "$INSTDIR\wa"
  Delete "$INSTDIR\ta"
  Delete "$INSTDIR\type"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\LICENSE-data.txt"
  Delete "$INSTDIR\fonts\ipag.ttf"
  Delete "$INSTDIR\fonts\IPA_Font_License_Agreement_v1.0.txt"
  RMDir "$INSTDIR\fonts"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SEC_PROGRESS} $(PROGRESS_TIP)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEPROGRESS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SEC_PROGRESS}
  ${EndIf}
FunctionEnd
