object PreviewFormEh: TPreviewFormEh
  Left = 0
  Top = 0
  Width = 616
  Height = 639
  Caption = 'Preview'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  KeyPreview = True
  Position = poDefault
  OnClose = FormClose
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnKeyDown = FormKeyDown
  PixelsPerInch = 96
  TextHeight = 13
  object tbrMain: TToolBar
    Left = 0
    Top = 0
    Width = 608
    Height = 21
    ButtonHeight = 21
    ButtonWidth = 66
    ShowCaptions = True
    ParentShowHint = False
    ShowHint = True
    Wrapable = False
    object tbtPrint: TToolButton
      Caption = 'Print'
      ImageIndex = 0
      OnClick = tbtPrintClick
    end
    object tbtPrinterSetupDialog: TToolButton
      Caption = 'Setup'
      ImageIndex = 2
      OnClick = tbtPrinterSetupDialogClick
    end
    object tbtScale: TToolButton
      Caption = 'Scale'
      ImageIndex = 3
      Style = tbsDropDown
      DropdownMenu = pmnScale
      OnClick = tbtScaleClick
    end
    object tbtPrevPage: TToolButton
      Caption = 'Prev'
      ImageIndex = 4
      OnClick = tbtPrevPageClick
      OnMouseDown = tbtPrevPageMouseDown
      OnMouseUp = tbtPrevPageMouseUp
    end
    object tbtNextPage: TToolButton
      Caption = 'Next'
      ImageIndex = 5
      OnClick = tbtNextPageClick
      OnMouseDown = tbtNextPageMouseDown
      OnMouseUp = tbtNextPageMouseUp
    end
    object tbStop: TToolButton
      Caption = 'Stop'
      ImageIndex = 7
      OnClick = tbStopClick
    end
    object tbClose: TToolButton
      Caption = 'Close'
      ImageIndex = 8
      OnClick = tbCloseClick
    end
  end
  object Splitter: TSplitter
    Left = 0
    Top = 21
    Width = 608
    Height = 3
    Cursor = crVSplit
    Align = alTop
    MinSize = 1
  end
  object PreviewEh1: TPreviewBox
    Left = 0
    Top = 24
    Width = 608
    Height = 569
    Align = alClient
    TabOrder = 0
    OnPrinterPreviewChanged = PreviewEh1PrinterPreviewChanged
    OnOpenPreviewer = PreviewEh1OpenPreviewer
  end
  object stbMain: TStatusBar
    Left = 0
    Top = 593
    Width = 608
    Height = 19
    Panels = <>
    SimplePanel = True
  end
  object imlMain: TImageList
    Height = 32
    Width = 32
    Left = 24
    Top = 80
  end
  object pmnScale: TPopupMenu
    Left = 64
    Top = 80
    object mni500: TMenuItem
      Caption = '500%'
      GroupIndex = 1
      RadioItem = True
      OnClick = mniScaleClick
    end
    object mni200: TMenuItem
      Caption = '200%'
      GroupIndex = 1
      RadioItem = True
      OnClick = mniScaleClick
    end
    object mni150: TMenuItem
      Caption = '150%'
      GroupIndex = 1
      RadioItem = True
      OnClick = mniScaleClick
    end
    object mni100: TMenuItem
      Caption = '100%'
      GroupIndex = 1
      RadioItem = True
      OnClick = mniScaleClick
    end
    object mni75: TMenuItem
      Caption = '75%'
      GroupIndex = 1
      RadioItem = True
      OnClick = mniScaleClick
    end
    object mni50: TMenuItem
      Caption = '50%'
      GroupIndex = 1
      RadioItem = True
      OnClick = mniScaleClick
    end
    object mni25: TMenuItem
      Caption = '25%'
      GroupIndex = 1
      RadioItem = True
      OnClick = mniScaleClick
    end
    object mni10: TMenuItem
      Caption = '10%'
      GroupIndex = 1
      RadioItem = True
      OnClick = mniScaleClick
    end
    object mniWidth: TMenuItem
      Caption = 'Page width'
      GroupIndex = 1
      RadioItem = True
      OnClick = mniScaleClick
    end
    object mniFull: TMenuItem
      Caption = 'Full page'
      GroupIndex = 1
      RadioItem = True
      OnClick = mniScaleClick
    end
  end
  object Timer1: TTimer
    Enabled = False
    OnTimer = Timer1Timer
    Left = 104
    Top = 80
  end
end
