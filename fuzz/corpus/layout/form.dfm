object Form1: TFuzzForm
  Tag = 3
  object Panel1: TFuzzControl
    Left = 8
    Caption = 'It'#39's'#13#10#1055#1088#1080
    Align = alClient
    Ratio = 0.25
    Price = 12345c
    Stamp = 45000.5d
    Big = 5000000000
    Accel = 'A'
    Value = (
      1
      'two'
      3.5s)
    Font.Name = 'Arial'
    Font.Style = [fsBold, fsItalic]
    Items.Strings = (
      'a'
      'b')
    Columns = <
      item
        Caption = 'X'
        Width = 100
      end
      item [1]
      end>
    Buddy = Button1
    Data = {
      000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
      2021}
    object Button1: TFuzzControl [0]
      Left = -3
      Visible = False
      OnClick = Button1Click
    end
  end
end
